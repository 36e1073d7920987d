/*
 * Implements the dialog that edits the ordered list of window-class patterns and their paste keys.
 * setValue fills a two-column table: each row holds an editable item with the pattern and a combo
 * box with the key. value() reads them back and drops rows whose pattern is blank. Add, Remove, Up
 * and Down reshape the table around its current row. updateButtons runs after each of them, after
 * setValue and whenever the current cell moves, and enables only the actions the current row
 * allows.
 */
#include "windows/pastekeyrulesdialog.h"

#include "widgets/dialogflags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

namespace {

// AutoPaste.PasteKey's values 0 to 5 are the rows 0 to 5 of the list; "なし" is the next row.
constexpr int PasteKeyCount = 6;
// Marks a rule whose combo box shows "なし", the entry after the six keys.
constexpr int NoPasteKey = -1;

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // The ampersand only marks the mnemonic, so the accessible name leaves it out: "追加(&A)"
    // becomes "追加(A)".
    b->setAccessibleName(QString(caption).remove(u'&'));
    b->setAutoDefault(false);
    return b;
}

} // namespace

QStringList pasteKeyRuleCaptions()
{
    // The order matters: a caption's index is the paste-key value that value() stores, and "なし" at
    // index 6 maps to NoPasteKey.
    return {u"Ctrl + V"_s,          u"Shift + Ins"_s, u"F9"_s,  u"Shift + F9"_s,
            u"Shift + Alt + Ins"_s, u"Alt + V"_s,     u"なし"_s};
}

TfrmPasteKeyRules::TfrmPasteKeyRules(const PasteKeyRulesValue &value, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmPasteKeyRules"_s);
    setWindowTitle(u"アプリケーションごとの貼り付けキー"_s);
    setAccessibleName(windowTitle());
    setWindowFlags(FixedDialogFlags);

    cbEnabled = new QCheckBox(u"ウィンドウのクラスで貼り付けキーを選ぶ(&E)"_s, this);
    cbEnabled->setObjectName(u"cbEnabled"_s);
    cbEnabled->setAccessibleName(u"ウィンドウのクラスで貼り付けキーを選ぶ"_s);
    auto *note = new QLabel(u"貼り付け先のウィンドウのクラス (WM_CLASS) に上から順に合わせ、"
                            u"最初に一致した行のキーで貼り付けます。\n"
                            u"どの行にも一致しないときは「貼り付けキーの選択」のキーを使います。"
                            u"* は任意の文字列、? は任意の 1 文字に一致します。"_s,
                            this);
    note->setWordWrap(true);

    // The table starts with no rows; setValue fills it at the end of the constructor.
    tblRules = new QTableWidget(0, 2, this);
    tblRules->setObjectName(u"tblRules"_s);
    tblRules->setAccessibleName(u"貼り付けキーの規則"_s);
    tblRules->setHorizontalHeaderLabels({u"ウィンドウのクラス"_s, u"貼り付けキー"_s});
    tblRules->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tblRules->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tblRules->verticalHeader()->hide();
    tblRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblRules->setSelectionMode(QAbstractItemView::SingleSelection);
    tblRules->setMinimumSize(380, 260);

    btnAdd = button(this, u"btnAdd"_s, u"追加(&A)"_s);
    btnRemove = button(this, u"btnRemove"_s, u"削除(&D)"_s);
    btnUp = button(this, u"btnUp"_s, u"上へ(&U)"_s);
    btnDown = button(this, u"btnDown"_s, u"下へ(&N)"_s);
    btnShipped = button(this, u"btnShipped"_s, u"初期設定に戻す(&R)"_s);
    btnOK = button(this, u"btnOK"_s, u"OK"_s);
    btnCancel = button(this, u"btnCancel"_s, u"キャンセル"_s);
    // The other buttons have autoDefault off, so Enter always goes to OK.
    btnOK->setDefault(true);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmPasteKeyRules::addRule);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmPasteKeyRules::removeRule);
    connect(btnUp, &QPushButton::clicked, this, [this] { moveRule(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { moveRule(+1); });
    connect(btnShipped, &QPushButton::clicked, this, &TfrmPasteKeyRules::restoreShippedRules);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any move of the current cell, by mouse, keyboard or code, updates which buttons are enabled.
    connect(tblRules, &QTableWidget::currentCellChanged, this, &TfrmPasteKeyRules::updateButtons);

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {btnAdd, btnRemove, btnUp, btnDown})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(btnShipped);
    auto *middle = new QHBoxLayout;
    middle->addWidget(tblRules, 1);
    middle->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cbEnabled);
    layout->addWidget(note);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    setValue(value);
    // The dialog keeps the size it hints at once it has been filled.
    setFixedSize(sizeHint());
}

TfrmPasteKeyRules::~TfrmPasteKeyRules() = default;

PasteKeyRulesValue TfrmPasteKeyRules::value() const
{
    PasteKeyRulesValue value;
    value.enabled = cbEnabled->isChecked();
    for (int row = 0; row < tblRules->rowCount(); ++row) {
        const QTableWidgetItem *item = tblRules->item(row, 0);
        // A row whose first cell has no item counts as blank, and so does a pattern made only of
        // spaces.
        const QString pattern = item != nullptr ? item->text().trimmed() : QString();
        if (!pattern.isEmpty())
            value.rules.append({pattern, pasteKeyAt(row)});
    }
    return value;
}

void TfrmPasteKeyRules::setValue(const PasteKeyRulesValue &value)
{
    cbEnabled->setChecked(value.enabled);
    // Clearing the row count also destroys the combo boxes of the old rows.
    tblRules->setRowCount(0);
    for (const PasteKeyRule &rule : value.rules)
        insertRow(tblRules->rowCount(), rule);
    // With no rows, -1 leaves no current cell, so updateButtons disables Remove, Up and Down.
    tblRules->setCurrentCell(tblRules->rowCount() > 0 ? 0 : -1, 0);
    updateButtons();
}

void TfrmPasteKeyRules::addRule()
{
    // For example, with row 2 current the new rule goes to row 3; with no current row and 4 rows
    // it goes to row 4, at the end.
    const int row = tblRules->currentRow() >= 0 ? tblRules->currentRow() + 1 : tblRules->rowCount();
    // A new rule is most often for a terminal: Shift+Insert.
    insertRow(row, {QString(), 1});
    tblRules->setCurrentCell(row, 0);
    tblRules->editItem(tblRules->item(row, 0));
    updateButtons();
}

void TfrmPasteKeyRules::removeRule()
{
    const int row = tblRules->currentRow();
    if (row < 0)
        return;
    tblRules->removeRow(row);
    if (tblRules->rowCount() > 0)
        tblRules->setCurrentCell(std::min(row, tblRules->rowCount() - 1), 0);
    updateButtons();
}

void TfrmPasteKeyRules::moveRule(int step)
{
    const int row = tblRules->currentRow();
    const int to = row + step;
    // Up from row 0 or down from the last row does nothing.
    if (row < 0 || to < 0 || to >= tblRules->rowCount())
        return;
    const QTableWidgetItem *item = tblRules->item(row, 0);
    // The text and key are read before removeRow destroys the row's item and combo box; insertRow
    // then builds them afresh.
    const PasteKeyRule rule{item != nullptr ? item->text() : QString(), pasteKeyAt(row)};
    tblRules->removeRow(row);
    insertRow(to, rule);
    tblRules->setCurrentCell(to, 0);
    updateButtons();
}

void TfrmPasteKeyRules::restoreShippedRules()
{
    setValue({cbEnabled->isChecked(), shippedPasteKeyRules()});
}

void TfrmPasteKeyRules::insertRow(int row, const PasteKeyRule &rule)
{
    tblRules->insertRow(row);
    auto *item = new QTableWidgetItem(rule.pattern);
    tblRules->setItem(row, 0, item);
    auto *keys = new QComboBox;
    keys->addItems(pasteKeyRuleCaptions());
    keys->setAccessibleName(u"貼り付けキー"_s);
    const bool known = rule.pasteKey >= 0 && rule.pasteKey < PasteKeyCount;
    // A value outside 0 to 5, such as -1 or 9, shows as "なし" at index 6.
    keys->setCurrentIndex(known ? rule.pasteKey : PasteKeyCount);
    tblRules->setCellWidget(row, 1, keys);
}

int TfrmPasteKeyRules::pasteKeyAt(int row) const
{
    const auto *keys = qobject_cast<const QComboBox *>(tblRules->cellWidget(row, 1));
    const int index = keys != nullptr ? keys->currentIndex() : 0;
    // A missing combo box reads as index 0, Ctrl + V; index 6, "なし", comes back as -1.
    return index >= 0 && index < PasteKeyCount ? index : NoPasteKey;
}

void TfrmPasteKeyRules::updateButtons()
{
    const int row = tblRules->currentRow();
    btnRemove->setEnabled(row >= 0);
    btnUp->setEnabled(row > 0);
    btnDown->setEnabled(row >= 0 && row + 1 < tblRules->rowCount());
}

} // namespace hanapot
