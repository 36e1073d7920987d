/*
 * Builds the widgets of the new-item and edit-item dialogs and leaves every decision to their rule
 * objects. AddItemRules and EditItemRules decide when OK is enabled and whether a click changes
 * the list. The dialogs only read their inputs, close on a true result and otherwise hand the
 * focus back to the input. TfrmAdd swaps its single-line edit box for a multi-line memo when its
 * check box is ticked, and resizes to the height the rules give for that mode. TfrmEdit refills
 * its preview and edit box from the target's selected item each time it is shown.
 */
#include "addeditdialogs.h"

#include "widgets/singlelineedit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hanapot {
namespace {

// What a screen reader calls a control that a label names: the label without its colon.
QString nameFromLabel(const QString &label)
{
    QString name = label;
    // Strips every trailing colon, full-width or ASCII, so "アイテム名：" becomes "アイテム名".
    while (name.endsWith(u'：') || name.endsWith(u':'))
        name.chop(1);
    return name;
}

// Puts the two buttons at the right, after a stretch that takes the spare width. The caller adds
// the returned row to its own layout.
QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    // Enter presses the button that has the focus, as in every dialog; elsewhere it presses OK.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel->setAutoDefault(true);
    return row;
}

} // namespace

// Both inputs are built here, and only the one for the current mode is shown. The memo starts
// hidden because the check box starts unticked, and OK starts disabled because both inputs start
// empty.
TfrmAdd::TfrmAdd(ItemTarget target, int registPos, UserMessages &messages, QWidget *parent)
    : QDialog(parent), m_rules(std::move(target), registPos), m_messages(messages)
{
    setWindowTitle(AddItemRules::caption());
    m_group = new QGroupBox(this);
    auto *groupLayout = new QVBoxLayout(m_group);
    auto *label = new QLabel(AddItemRules::labelText(), m_group);
    Edit = new QLineEdit(m_group);
    Memo = new QPlainTextEdit(m_group);
    // Without wrapping, each line of the memo stays on one row, which matters because each line is
    // a separate item when the memo is split.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->hide();
    keepOneLine(*Edit);
    label->setBuddy(Edit);
    // Both inputs get the label's name because only one of them is shown at a time. The label's
    // buddy stays the edit box.
    Edit->setAccessibleName(nameFromLabel(AddItemRules::labelText()));
    Memo->setAccessibleName(nameFromLabel(AddItemRules::labelText()));
    CheckBox = new QCheckBox(AddItemRules::checkBoxText(), m_group);
    CheckBox->setAccessibleName(AddItemRules::checkBoxText());
    groupLayout->addWidget(label);
    groupLayout->addWidget(Edit);
    groupLayout->addWidget(Memo, 1);
    groupLayout->addWidget(CheckBox);

    btnOK = new QPushButton(AddItemRules::okText(), this);
    btnCancel = new QPushButton(AddItemRules::cancelText(), this);
    btnOK->setAccessibleName(AddItemRules::okText());
    btnCancel->setAccessibleName(AddItemRules::cancelText());
    btnOK->setEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_group, 1);
    layout->addLayout(buttonRow(btnOK, btnCancel));

    connect(CheckBox, &QCheckBox::clicked, this, &TfrmAdd::CheckBoxClick);
    // Typing in either input re-checks OK. inputChanged reads only the input of the current mode,
    // so text left in the hidden one does not count.
    connect(Edit, &QLineEdit::textChanged, this, &TfrmAdd::inputChanged);
    connect(Memo, &QPlainTextEdit::textChanged, this, &TfrmAdd::inputChanged);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAdd::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Starts at the single-line height to match the unticked check box.
    resize(320, AddItemRules::layout(AddItemRules::Mode::SingleLine).dialogHeight);
}

void TfrmAdd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Raised and activated so the dialog comes in front of its opener. The input of the current
    // mode then takes the focus.
    raise();
    activateWindow();
    (mode() == AddItemRules::Mode::MultiLine ? static_cast<QWidget *>(Memo) : Edit)->setFocus();
}

AddItemRules::Mode TfrmAdd::mode() const
{
    // The check box alone decides the mode, and every other method asks here instead of keeping
    // its own copy.
    return CheckBox->isChecked() ? AddItemRules::Mode::MultiLine : AddItemRules::Mode::SingleLine;
}

QString TfrmAdd::input() const
{
    return mode() == AddItemRules::Mode::MultiLine ? Memo->toPlainText() : Edit->text();
}

void TfrmAdd::CheckBoxClick()
{
    // Runs on clicked, which comes after the box has toggled, so mode() already gives the new
    // mode. The height goes from 165 to 321 when ticked and back when unticked, and the width is
    // kept. OK is re-checked because the input now shown may be empty while the hidden one was
    // not.
    const bool multi = mode() == AddItemRules::Mode::MultiLine;
    Edit->setVisible(!multi);
    Memo->setVisible(multi);
    resize(width(), AddItemRules::layout(mode()).dialogHeight);
    (multi ? static_cast<QWidget *>(Memo) : Edit)->setFocus();
    inputChanged();
}

void TfrmAdd::inputChanged()
{
    btnOK->setEnabled(AddItemRules::okEnabled(input()));
}

void TfrmAdd::btnOKClick()
{
    // The rules register what they accept. True closes the dialog through accept(). False keeps it
    // open, either because a duplicate was reported or because the memo gave nothing new, and the
    // focus returns to the input so the user can correct it.
    if (m_rules.btnOKClick(mode(), input(), m_messages)) {
        accept();
        return;
    }
    (mode() == AddItemRules::Mode::MultiLine ? static_cast<QWidget *>(Memo) : Edit)->setFocus();
}

// The preview is a read-only copy of the item being edited and takes no focus. Its Button
// background role sets it apart from the edit box. Neither box gets its text here; showEvent fills
// them.
TfrmEdit::TfrmEdit(ItemTarget target, UserMessages &messages, QWidget *parent)
    : QDialog(parent), m_rules(std::move(target)), m_messages(messages)
{
    setWindowTitle(EditItemRules::caption());
    auto *group = new QGroupBox(this);
    auto *groupLayout = new QVBoxLayout(group);
    auto *previewLabel = new QLabel(EditItemRules::previewLabelText(), group);
    edtPreview = new QLineEdit(group);
    edtPreview->setReadOnly(true);
    edtPreview->setBackgroundRole(QPalette::Button);
    edtPreview->setFocusPolicy(Qt::NoFocus);
    auto *label = new QLabel(EditItemRules::labelText(), group);
    Edit = new QLineEdit(group);
    keepOneLine(*Edit);
    label->setBuddy(Edit);
    edtPreview->setAccessibleName(nameFromLabel(EditItemRules::previewLabelText()));
    Edit->setAccessibleName(nameFromLabel(EditItemRules::labelText()));
    groupLayout->addWidget(previewLabel);
    groupLayout->addWidget(edtPreview);
    groupLayout->addWidget(label);
    groupLayout->addWidget(Edit);

    btnOK = new QPushButton(EditItemRules::okText(), this);
    btnCancel = new QPushButton(EditItemRules::cancelText(), this);
    btnOK->setAccessibleName(EditItemRules::okText());
    btnCancel->setAccessibleName(EditItemRules::cancelText());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttonRow(btnOK, btnCancel));

    // OK follows the edit box and is disabled exactly when the box is empty.
    connect(Edit, &QLineEdit::textChanged, this,
            [this](const QString &text) { btnOK->setEnabled(EditItemRules::okEnabled(text)); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmEdit::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The height comes from the layout's size hint because this dialog has one fixed layout. The
    // width of 320 matches TfrmAdd.
    resize(320, sizeHint().height());
}

void TfrmEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refilled on every show, so a dialog shown again reflects the selection as it is at that
    // moment. OK is set directly because setText emits no textChanged when the text stays the
    // same, for example empty on the first show. Selecting all the text lets typing replace it.
    const QString text = m_rules.initialText();
    edtPreview->setText(text);
    Edit->setText(text);
    Edit->selectAll();
    btnOK->setEnabled(EditItemRules::okEnabled(text));
    raise();
    activateWindow();
    Edit->setFocus();
}

void TfrmEdit::btnOKClick()
{
    // Closes when the rules accept the text. After a reported duplicate the dialog stays open and
    // the edit box gets the focus back.
    if (m_rules.btnOKClick(Edit->text(), m_messages)) {
        accept();
        return;
    }
    Edit->setFocus();
}

} // namespace hanapot
