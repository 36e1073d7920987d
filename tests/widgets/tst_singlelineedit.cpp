/*
 * Checks that keepOneLine holds a QLineEdit to one line. When a clipboard holds several lines, a
 * paste inserts only its first line at the cursor, or over the selection, and keeps the rest of
 * the box. A line may end in CR LF, LF alone or CR alone. setText is cut at the first line break
 * in the same way. Each paste case is run twice, once through paste() and once through the Paste
 * key sequence, from the same starting state.
 */
#include "widgets/singlelineedit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestSingleLineEdit final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pasteKeepsTheRestOfTheBox_data();
    void pasteKeepsTheRestOfTheBox();
    void setTextKeepsTheFirstLine();
};

void TestSingleLineEdit::pasteKeepsTheRestOfTheBox_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    // With a selection, the pasted line replaces it: in "abcdef", cursor 1 and 2 selected, pasting
    // "XY" gives "aXYdef", with the cursor at 1 + 2 = 3.
    QTest::addColumn<int>("selected"); // characters selected from the cursor on
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");

    QTest::newRow("one line in the middle")
        << u"abcdef"_s << 3 << 0 << u"XY"_s << u"abcXYdef"_s << 5;
    QTest::newRow("lines in the middle")
        << u"abcdef"_s << 3 << 0 << u"XY\r\nZZ\r\n"_s << u"abcXYdef"_s << 5;
    QTest::newRow("lines with LF only at the start")
        << u"abcdef"_s << 0 << 0 << u"XY\nZZ"_s << u"XYabcdef"_s << 2;
    QTest::newRow("lines at the end") << u"abc"_s << 3 << 0 << u"XY\rZZ"_s << u"abcXY"_s << 5;
    // An empty first line inserts nothing, so the text and the cursor stay as they were.
    QTest::newRow("first line empty") << u"abcdef"_s << 3 << 0 << u"\r\nZZ"_s << u"abcdef"_s << 3;
    QTest::newRow("over a selection") << u"abcdef"_s << 1 << 2 << u"XY\r\nZZ"_s << u"aXYdef"_s << 3;
    QTest::newRow("into an empty box")
        << QString() << 0 << 0 << u"(^_^)\r\n(T_T)"_s << u"(^_^)"_s << 5;
}

// Several lines pasted into a one-line box: the first line goes in at the cursor, and whatever
// stood after the cursor stays.
void TestSingleLineEdit::pasteKeepsTheRestOfTheBox()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(int, selected);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);

    QLineEdit edit;
    hanapot::keepOneLine(edit);
    edit.setText(before);
    edit.setSelection(cursor, selected);
    // When nothing is selected, the cursor is placed explicitly at the starting position before
    // pasting.
    if (selected == 0)
        edit.setCursorPosition(cursor);
    QApplication::clipboard()->setText(clipboard);
    edit.paste();
    QCOMPARE(edit.text(), after);
    // The cursor ends just after the inserted line: cursor 3 plus "XY" gives 5.
    QCOMPARE(edit.cursorPosition(), cursorAfter);

    // The same through the keyboard's paste.
    edit.setText(before);
    edit.setSelection(cursor, selected);
    if (selected == 0)
        edit.setCursorPosition(cursor);
    // Only the text is compared here; the cursor after a keyboard paste is left unchecked.
    QTest::keySequence(&edit, QKeySequence::Paste);
    QCOMPARE(edit.text(), after);
}

void TestSingleLineEdit::setTextKeepsTheFirstLine()
{
    QLineEdit edit;
    hanapot::keepOneLine(edit);
    edit.setText(u"one\r\ntwo"_s);
    QCOMPARE(edit.text(), u"one"_s);
}

QTEST_MAIN(TestSingleLineEdit)
#include "tst_singlelineedit.moc"
