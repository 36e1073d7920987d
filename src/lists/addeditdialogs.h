/*
 * Declares the two item dialogs: TfrmAdd registers one or many items at a place in a target list,
 * and TfrmEdit gives the target's selected item a new text. Each dialog owns a rules object built
 * from its ItemTarget. Refusals are reported through the UserMessages it refers to, which must
 * outlive the dialog.
 */
#pragma once

#include "lists/itemdialogs.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hanapot {

class UserMessages;

// "アイテムの新規登録": one item from the edit box, or many from the memo.
class TfrmAdd final : public QDialog {
    Q_OBJECT
public:
    // registPos goes unchanged to AddItemRules as the place where accepted items are inserted.
    TfrmAdd(ItemTarget target, int registPos, UserMessages &messages, QWidget *parent = nullptr);

    QLineEdit *Edit = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QCheckBox *CheckBox = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    AddItemRules::Mode mode() const;
    QString input() const;
    void CheckBoxClick();
    void inputChanged();
    void btnOKClick();

    AddItemRules m_rules;
    UserMessages &m_messages;
    QGroupBox *m_group = nullptr;
};

// "アイテムの編集": a new text for the selected item.
class TfrmEdit final : public QDialog {
    Q_OBJECT
public:
    TfrmEdit(ItemTarget target, UserMessages &messages, QWidget *parent = nullptr);

    QLineEdit *edtPreview = nullptr;
    QLineEdit *Edit = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOKClick();

    EditItemRules m_rules;
    UserMessages &m_messages;
};

} // namespace hanapot
