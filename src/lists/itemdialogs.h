#pragma once

#include "itemtarget.h"

#include <QString>

namespace hanapot {

class UserMessages;

// Geometry the new-item dialog takes in each mode (pixels).
struct AddDialogLayout {
    int groupBoxHeight;
    int checkBoxTop;
    int dialogHeight;
    int buttonsTop;
};
inline constexpr AddDialogLayout AddSingleLineLayout{89, 64, 165, 103};
inline constexpr AddDialogLayout AddMultiLineLayout{245, 220, 321, 259};
// The memo takes the place of the single-line edit box.
inline constexpr int AddMemoTop = 38;
inline constexpr int AddMemoLeft = 16;

// The rules of the new-item dialog (TfrmAdd): one item from the edit box, or many from the memo
// when "複数のアイテムを同時に登録する" is ticked. Nothing is saved here; the opener saves.
class AddItemRules final {
public:
    enum class Mode { SingleLine, MultiLine };

    AddItemRules(ItemTarget target, int registPos);

    static QString caption() { return QStringLiteral("アイテムの新規登録"); }
    static QString labelText() { return QStringLiteral("アイテム名："); }
    static QString checkBoxText() { return QStringLiteral("複数のアイテムを同時に登録する"); }
    static QString okText() { return QStringLiteral("登録"); }
    static QString cancelText() { return QStringLiteral("キャンセル"); }
    static const AddDialogLayout &layout(Mode mode)
    {
        return mode == Mode::MultiLine ? AddMultiLineLayout : AddSingleLineLayout;
    }
    // "登録" is disabled exactly when the current mode's input is empty (blanks count as text).
    static bool okEnabled(const QString &input) { return !input.isEmpty(); }

    // "登録" with the current mode's input taken exactly as typed. Registers what it may and
    // returns whether the dialog closes; when it stays open, the focus goes back to the input.
    bool btnOKClick(Mode mode, const QString &input, UserMessages &messages);

    // After OK closed a dialog working on the popup-menu list, the popup page enables its
    // "編集", "削除", "全て削除", "上へ" and "下へ" buttons exactly when this is true.
    bool popupButtonsEnabled() const;
    const ItemTarget &target() const noexcept { return m_target; }

private:
    bool addOne(const QString &text, UserMessages &messages);
    bool addMany(const QString &text, UserMessages &messages);

    ItemTarget m_target;
    int m_registPos;
};

// The rules of the edit dialog (TfrmEdit): the selected item of the target gets a new text, in
// place, and stays selected.
class EditItemRules final {
public:
    explicit EditItemRules(ItemTarget target);

    static QString caption() { return QStringLiteral("アイテムの編集"); }
    static QString previewLabelText() { return QStringLiteral("編集するアイテム："); }
    static QString labelText() { return QStringLiteral("新しいアイテム名："); }
    static QString okText() { return QStringLiteral("編集"); }
    static QString cancelText() { return QStringLiteral("キャンセル"); }
    static bool okEnabled(const QString &text) { return !text.isEmpty(); }

    // What both the read-only preview and the edit box start with: the selected item, or
    // nothing without a target or a selection.
    QString initialText() const;

    // "編集" with the edit box's text. Returns whether the dialog closes; when it stays open
    // (a duplicate was reported) the focus goes back to the edit box.
    bool btnOKClick(const QString &text, UserMessages &messages);

private:
    ItemTarget m_target;
};

} // namespace hanapot
