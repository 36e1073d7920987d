// The table of paste keys per application: what it shows, how its rows are edited, and what it
// hands back.

#include "windows/pastekeyrulesdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::PasteKeyRule;
using hanapot::PasteKeyRulesValue;
using hanapot::TfrmPasteKeyRules;

namespace {

// Reads the text of column 0 in each row, top to bottom; a row added with Add gives an empty
// string here, so every row is expected to carry an item in that column.
QStringList patterns(const TfrmPasteKeyRules &d)
{
    QStringList out;
    for (int row = 0; row < d.tblRules->rowCount(); ++row)
        out.append(d.tblRules->item(row, 0)->text());
    return out;
}

// The key of a row is the combo box placed in column 1; a cell holding no combo box gives a null
// pointer.
QComboBox *keyBox(const TfrmPasteKeyRules &d, int row)
{
    return qobject_cast<QComboBox *>(d.tblRules->cellWidget(row, 1));
}

} // namespace

// Each slot builds its own dialog from a value, so no state carries over between them.
class TestPasteKeyRulesDialog final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsAndHandsBackTheRules_data();
    void showsAndHandsBackTheRules();
    void rowsAreAddedRemovedAndMoved();
    void aNewRuleIsTypedIn();
    void shippedRulesComeBack();
};

// Each row pairs the value the dialog is opened with and what value() must give back untouched; a
// key of 99 comes back as -1, and patterns are trimmed, with empty ones dropped.
void TestPasteKeyRulesDialog::showsAndHandsBackTheRules_data()
{
    QTest::addColumn<PasteKeyRulesValue>("shown");
    QTest::addColumn<PasteKeyRulesValue>("handedBack");

    const PasteKeyRulesValue mixed{true, {{u"xterm"_s, 1}, {u"emacs"_s, 5}, {u"st-*"_s, -1}}};
    QTest::newRow("as they are") << mixed << mixed;
    QTest::newRow("off, and no rules")
        << PasteKeyRulesValue{false, {}} << PasteKeyRulesValue{false, {}};
    QTest::newRow("a key outside the list is no key")
        << PasteKeyRulesValue{true, {{u"a"_s, 99}}} << PasteKeyRulesValue{true, {{u"a"_s, -1}}};
    QTest::newRow("blanks around a class and rows without one are dropped")
        << PasteKeyRulesValue{true, {{u" kitty "_s, 1}, {u"  "_s, 0}, {u""_s, 2}}}
        << PasteKeyRulesValue{true, {{u"kitty"_s, 1}}};
}

void TestPasteKeyRulesDialog::showsAndHandsBackTheRules()
{
    QFETCH(PasteKeyRulesValue, shown);
    QFETCH(PasteKeyRulesValue, handedBack);

    TfrmPasteKeyRules d(shown);
    QCOMPARE(d.cbEnabled->isChecked(), shown.enabled);
    QCOMPARE(d.tblRules->rowCount(), shown.rules.size());
    for (int row = 0; row < shown.rules.size(); ++row) {
        const int key = shown.rules[row].pasteKey;
        // Keys 0 to 5 pick their own caption; any other key, such as -1 or 99, must show the
        // caption at index 6.
        QCOMPARE(keyBox(d, row)->currentText(),
                 hanapot::pasteKeyRuleCaptions().value(key >= 0 && key < 6 ? key : 6));
    }
    QCOMPARE(d.value(), handedBack);
}

void TestPasteKeyRulesDialog::rowsAreAddedRemovedAndMoved()
{
    TfrmPasteKeyRules d({true, {{u"a"_s, 0}, {u"b"_s, 2}, {u"c"_s, 3}}});
    // The first row starts current, so Up is off and Down is on.
    QCOMPARE(d.tblRules->currentRow(), 0);
    QVERIFY(!d.btnUp->isEnabled());
    QVERIFY(d.btnDown->isEnabled());

    // Down twice: the first rule goes last, and cannot go further.
    QTest::mouseClick(d.btnDown, Qt::LeftButton);
    QTest::mouseClick(d.btnDown, Qt::LeftButton);
    // Down moves the current row one step and keeps it current: a goes 0 to 1, then 1 to 2.
    QCOMPARE(patterns(d), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    QCOMPARE(d.tblRules->currentRow(), 2);
    QVERIFY(!d.btnDown->isEnabled());
    // Its key went with it.
    QCOMPARE(keyBox(d, 2)->currentIndex(), 0);
    QCOMPARE(keyBox(d, 0)->currentIndex(), 2);

    QTest::mouseClick(d.btnUp, Qt::LeftButton);
    QCOMPARE(patterns(d), (QStringList{u"b"_s, u"a"_s, u"c"_s}));

    // A new row comes below the current one, with Shift+Insert.
    QTest::mouseClick(d.btnAdd, Qt::LeftButton);
    QCOMPARE(patterns(d), (QStringList{u"b"_s, u"a"_s, u""_s, u"c"_s}));
    QCOMPARE(d.tblRules->currentRow(), 2);
    // The added row is inserted after current row 1, at index 2, and opens with key index 1.
    QCOMPARE(keyBox(d, 2)->currentIndex(), 1);

    // Removing it makes the row that took its place current.
    QTest::mouseClick(d.btnRemove, Qt::LeftButton);
    QCOMPARE(patterns(d), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    // After removing row 2, c moves up into that index, so the current row stays 2.
    QCOMPARE(d.tblRules->currentRow(), 2);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(d.btnRemove, Qt::LeftButton);
    QCOMPARE(d.tblRules->rowCount(), 0);
    QVERIFY(!d.btnRemove->isEnabled());
    // Emptying the table keeps the enabled flag, and Remove is off once no row is left.
    QCOMPARE(d.value(), (PasteKeyRulesValue{true, {}}));
}

void TestPasteKeyRulesDialog::aNewRuleIsTypedIn()
{
    // Starts off and empty, so the check-box click alone turns the enabled flag on.
    TfrmPasteKeyRules d({false, {}});
    d.show();
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));

    // On the box itself: the check box spans the dialog's width, wider than its caption.
    QTest::mouseClick(d.cbEnabled, Qt::LeftButton, {}, QPoint(6, d.cbEnabled->height() / 2));
    QTest::mouseClick(d.btnAdd, Qt::LeftButton);
    // The class is being edited at once.
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor != nullptr);
    QVERIFY(editor != d.btnAdd);
    QTest::keyClicks(editor, u"Alacritty"_s);
    // Return ends the edit and writes the typed class into the row's item.
    QTest::keyClick(editor, Qt::Key_Return);
    keyBox(d, 0)->setCurrentIndex(4);

    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.value(), (PasteKeyRulesValue{true, {{u"Alacritty"_s, 4}}}));
}

void TestPasteKeyRulesDialog::shippedRulesComeBack()
{
    TfrmPasteKeyRules d({true, {{u"mine"_s, 2}}});
    QTest::mouseClick(d.btnShipped, Qt::LeftButton);
    // The shipped rules replace the table, while the enabled flag stays as it was.
    QCOMPARE(d.value(), (PasteKeyRulesValue{true, hanapot::shippedPasteKeyRules()}));
    // Guards against the comparison passing only because both lists are empty.
    QVERIFY(!d.value().rules.isEmpty());
}

QTEST_MAIN(TestPasteKeyRulesDialog)
#include "tst_pastekeyrulesdialog.moc"
