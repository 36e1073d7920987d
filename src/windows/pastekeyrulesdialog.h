#pragma once

#include "core/pastekeyrules.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace hanapot {

// What the paste-key rules table edits: whether the rules are in use, and the rules in order.
struct PasteKeyRulesValue final {
    bool enabled = false;
    QList<PasteKeyRule> rules;

    bool operator==(const PasteKeyRulesValue &) const = default;
};

// The table of paste keys per application, reached from the options dialog's paste group. It
// works on a copy; OK hands the table back through value(), Cancel drops it.
class TfrmPasteKeyRules final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPasteKeyRules(const PasteKeyRulesValue &value, QWidget *parent = nullptr);
    ~TfrmPasteKeyRules() override;

    // The table as it stands: blanks around a class are dropped, and so are rows without one.
    PasteKeyRulesValue value() const;
    void setValue(const PasteKeyRulesValue &value);

    // Adds an empty row below the current one (at the end when none is current) and starts
    // editing its class.
    void addRule();
    void removeRule();
    // Moves the current row one up (-1) or down (+1).
    void moveRule(int step);
    // The rules the program comes with, in place of the table.
    void restoreShippedRules();

    QCheckBox *cbEnabled = nullptr;
    QTableWidget *tblRules = nullptr;
    QPushButton *btnAdd = nullptr, *btnRemove = nullptr, *btnUp = nullptr, *btnDown = nullptr,
                *btnShipped = nullptr, *btnOK = nullptr, *btnCancel = nullptr;

private:
    void insertRow(int row, const PasteKeyRule &rule);
    int pasteKeyAt(int row) const;
    void updateButtons();
};

// The entries of a rule's paste-key list: the options dialog's paste keys, then "なし" for a rule
// that pastes with no key (the text is only put on the clipboard).
QStringList pasteKeyRuleCaptions();

} // namespace hanapot
