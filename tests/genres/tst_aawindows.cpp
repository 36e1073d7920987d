/*
 * Exercises, through Qt Test, the AA add and edit window, the AA preview window and the AA tab of
 * the main window. Each test builds an AAFixture, which seeds one AA genre "G" with three entries
 * on disk and shows the AA tab. The test then drives widgets directly, or through a handler
 * registered with onModal before the click that opens a modal window. Results are checked in
 * memory (the title list, the settings object, the recorded messages) and in the raw bytes of the
 * entry files and the G.lst title list. The fixture's message recorder takes queued answers and
 * collects every message shown, so tests can assert on texts, captions, icons and default buttons.
 */
#include "genres/aafonts.h"
#include "genres/aapreviewpopup.h"
#include "genres/aawindows.h"
#include "program/programfixture.h"
#include "widgets/itemlistview.h"
#include "widgets/programfont.h"

#include <QAction>
#include <QClipboard>
#include <QFontInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using hanapot::AAAddRules;
using hanapot::Conductor;
using hanapot::TfrmAAAdd;
using hanapot::TfrmAAPreview;
using hanapot::TfrmMain;
using hanapot::test::Fixture;
using hanapot::test::onModal;
using Answer = hanapot::UserMessages::Answer;

namespace {

// The AA genre "G" with the entries a1 (two lines, lone LF breaks), a2 and a3.
void seedAA(const Fixture &f)
{
    // The genre list is written as raw bytes with CRLF breaks; its AA section names the single
    // genre G that every AA test works in.
    f.write(u"GenreList.ini"_s,
            "[FMItem]\r\nCount=0\r\n0=\x8a\xec\r\n[AAItem]\r\nCount=0\r\n0=G\r\n"_ba);
    // The entry folder must exist before the title list and entry files inside it can be written.
    QDir().mkpath(f.dir.filePath(u"Data/AA/G"_s));
    // The order a1, a2, a3 is what every test starts from, so indices 0, 1 and 2 of titles() mean
    // these entries.
    f.write(u"Data/AA/G/G.lst"_s, "a1\r\na2\r\na3\r\n"_ba);
    // a1's two lines end in lone LF, so tests can see CRLF appear when it is saved or copied.
    f.write(u"Data/AA/G/a1.txt"_s, " /\\_/\\\n( o.o )\n"_ba);
    f.write(u"Data/AA/G/a2.txt"_s, "a2"_ba);
    f.write(u"Data/AA/G/a3.txt"_s, "a3"_ba);
}

// Every AA test starts from this seeded state, optionally with extra settings text passed through
// to Fixture.
struct AAFixture : Fixture {
    explicit AAFixture(const QByteArray &settings = {}) : Fixture(settings, seedAA)
    {
        // Shows the AA tab so its list and buttons are live before a test touches them.
        showTab(TfrmMain::tsAA);
    }
    // Shortcut to the in-memory title list that the tab shows.
    hanapot::TItemList &titles() const { return data->aaTitles(); }
    QByteArray entry(const QString &title) const
    {
        // Returns the raw bytes of an entry file, so tests compare line breaks and encodings
        // exactly.
        return read(u"Data/AA/G/"_s + title + u".txt"_s);
    }
    // Raw bytes of the title list file.
    QByteArray titleList() const { return read(u"Data/AA/G/G.lst"_s); }
};

// Menu items are enabled or disabled when the menu is about to show, so the signal is emitted by
// hand, as if the popup had opened, before the state is read.
bool enabledOnPopup(QMenu *menu, QAction *action)
{
    Q_EMIT menu->aboutToShow();
    return action->isEnabled();
}

} // namespace

// Each slot is one test case; a slot with a _data twin runs once per row of that table.
class TestAAWindows final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addWindowSetsUpByMode_data();
    void addWindowSetsUpByMode();
    void okNeedsATitleAndAText();
    void editWritesBackEveryCharacter_data();
    void editWritesBackEveryCharacter();
    void aFailedCheckKeepsTheWindowOpen();
    void escapeAsksBeforeDroppingAChangedPicture_data();
    void escapeAsksBeforeDroppingAChangedPicture();
    void closingStoresFontAndSize_data();
    void closingStoresFontAndSize();
    void fontButtonTakesNameAndSizeOnly();
    void tabReachesTheFontButtonWhereItStands();
    void previewShowsScrollBarsOnlyWhenNeeded();
    void defaultFontIsDrawnWithTheMetricCompatibleGothic();
    void previewShowsTheEntryReadOnly();
    void windowsAreDrawnInTheProgramFont();
    void buttonsAndMenusFollowTheSelection();
    void noGenreDisablesWhatNeedsOne();
    void newEntryLandsInFileAndList();
    void cancelStillSavesTheListUnchanged();
    void editRenamesTheEntry();
    void deleteKeyDeletesTheSelectedEntry();
    void useCopiesWithCrLfAndLeavesTheHistory();
    void useOfAMissingEntryTellsAndKeepsTheClipboard();
    void windowsOpenAtTheirSizeAndSuspendStayOnTop();
    void dropSavesTheTitleList();
    void restingOnATitleShowsItsPicture();
};

// One row per mode: clipboard text shows its CRLF breaks as LF, and edit mode loads the selected
// entry a1, since the test selects index 0.
void TestAAWindows::addWindowSetsUpByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("new") << int(AAAddRules::Mode::New) << u"アスキーアートの新規登録"_s << u"登録"_s
                         << QString() << QString();
    QTest::newRow("clipboard") << int(AAAddRules::Mode::FromClipboard)
                               << u"アスキーアートの新規登録"_s << u"登録"_s << QString()
                               << u"clip\nboard\n"_s;
    QTest::newRow("edit") << int(AAAddRules::Mode::Edit) << u"アスキーアートの編集"_s << u"編集"_s
                          << u"a1"_s << u" /\\_/\\\n( o.o )\n"_s;
}

void TestAAWindows::addWindowSetsUpByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(QString, ok);
    QFETCH(QString, title);
    QFETCH(QString, text);
    AAFixture f;
    f.titles().setSelectedIndex(0);
    // The last argument is the clipboard text; the rows expect it in the memo only in
    // FromClipboard mode.
    TfrmAAAdd w(AAAddRules(f.data->paths(), u"G"_s, f.titles(), AAAddRules::Mode(mode), 0),
                f.data->settings(), f.messages, u"clip\r\nboard\r\n"_s);
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(w.GroupBox->title(), caption);
    QCOMPARE(w.btnOK->text(), ok);
    QCOMPARE(w.btnCancel->text(), u"キャンセル"_s);
    QCOMPARE(w.edtTitle->text(), title);
    QCOMPARE(w.Memo->toPlainText(), text);
    // OK starts disabled in every mode, even in edit mode where the title and text are already
    // filled in.
    QVERIFY(!w.btnOK->isEnabled());
    // The label reads "family (size pt)" from the default settings, and the memo gets the same 12
    // point size.
    QCOMPARE(w.sbFont->text(), u"ＭＳ Ｐゴシック (12pt)"_s);
    QCOMPARE(w.Memo->font().pointSize(), 12);
    // The minimum size must fall within 390 to 400 wide and 350 to 400 high.
    QVERIFY(w.minimumWidth() <= 400 && w.minimumHeight() <= 400);
    QVERIFY(w.minimumWidth() >= 390 && w.minimumHeight() >= 350);
    // Opening the window never shows a message.
    QVERIFY(f.messages.shown.isEmpty());
}

void TestAAWindows::okNeedsATitleAndAText()
{
    AAFixture f;
    TfrmAAAdd w(AAAddRules(f.data->paths(), u"G"_s, f.titles(), AAAddRules::Mode::New, 0),
                f.data->settings(), f.messages, {});
    w.edtTitle->setText(u"t"_s);
    QVERIFY(!w.btnOK->isEnabled());
    // A single space is enough text to enable OK; only an empty box counts as missing.
    w.Memo->setPlainText(u" "_s);
    QVERIFY(w.btnOK->isEnabled());
    // Clearing the title disables OK again, so both boxes are checked on every change.
    w.edtTitle->clear();
    QVERIFY(!w.btnOK->isEnabled());
}

// Bytes that are no character in code page 932 go through the content box and back unchanged.
void TestAAWindows::editWritesBackEveryCharacter_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    // The bytes are written and compared as they stand; the only changes expected are the lone LF
    // turning into CRLF and the appended z.
    QTest::newRow("bytes of no character") << "x\x80y\xa0\xfd\n\x82\xa0\x81"_ba
                                           << "x\x80y\xa0\xfd\r\n\x82\xa0\x81z"_ba;
    // UTF-8: no-break spaces and a line separator inside a line are characters of the picture.
    QTest::newRow("no-break space, line separator") << "\xc2\xa0\xc2\xa0/\\\n\xe2\x80\xa8|"_ba
                                                    << "\xc2\xa0\xc2\xa0/\\\r\n\xe2\x80\xa8|z"_ba;
}

void TestAAWindows::editWritesBackEveryCharacter()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    AAFixture f;
    f.write(u"Data/AA/G/a2.txt"_s, file);
    // Index 1 is a2, the file just overwritten, so edit mode loads these bytes.
    f.titles().setSelectedIndex(1);
    TfrmAAAdd w(AAAddRules(f.data->paths(), u"G"_s, f.titles(), AAAddRules::Mode::Edit, 0),
                f.data->settings(), f.messages, {});
    // Appending z at the very end makes the text differ from what was loaded; btnOKClick then
    // saves without the window being shown.
    w.Memo->moveCursor(QTextCursor::End);
    w.Memo->insertPlainText(u"z"_s);
    w.btnOKClick();
    // Expected bytes are the input with each LF turned into CRLF and z added last.
    QCOMPARE(f.entry(u"a2"_s), saved);
}

// A duplicate is told, the window stays with what was typed and the title box has the focus.
void TestAAWindows::aFailedCheckKeepsTheWindowOpen()
{
    AAFixture f;
    TfrmAAAdd w(AAAddRules(f.data->paths(), u"G"_s, f.titles(), AAAddRules::Mode::New, 0),
                f.data->settings(), f.messages, {});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.edtTitle->setText(u"a2"_s);
    w.Memo->setPlainText(u"x"_s);
    w.Memo->setFocus();
    // OK is clicked while the memo has focus, so the focus check below shows the window moved
    // focus to the title box.
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    QCOMPARE(f.messages.texts(), QStringList{u"同じ登録名のアスキーアートがあります。"_s});
    QVERIFY(w.isVisible());
    // 0 is the value of QDialog::Rejected, so the dialog was not accepted.
    QCOMPARE(w.result(), 0);
    QVERIFY(w.edtTitle->hasFocus());
    QCOMPARE(w.Memo->toPlainText(), u"x"_s);
    // a2 already exists, so no fourth title appears.
    QCOMPARE(f.titles().count(), 3);
}

void TestAAWindows::escapeAsksBeforeDroppingAChangedPicture_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed"); // appended to the picture; "-": the picture is cleared
    QTest::addColumn<bool>("closeBox");
    // Queued answers for the question box; an empty list goes with rows where no question is
    // expected.
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    const int newEntry = int(AAAddRules::Mode::New);
    const int edit = int(AAAddRules::Mode::Edit);
    const int clipboard = int(AAAddRules::Mode::FromClipboard);
    // A row closes the window only when no question is asked or the answer is Yes.
    QTest::newRow("typed, Escape, No")
        << newEntry << u"x"_s << false << QList<Answer>{Answer::No} << true << false;
    QTest::newRow("typed, close box, No")
        << newEntry << u"x"_s << true << QList<Answer>{Answer::No} << true << false;
    QTest::newRow("typed, Escape, Yes")
        << newEntry << u"x"_s << false << QList<Answer>{Answer::Yes} << true << true;
    QTest::newRow("edited, Escape, No")
        << edit << u"-"_s << false << QList<Answer>{Answer::No} << true << false;
    QTest::newRow("nothing typed")
        << newEntry << QString() << false << QList<Answer>{} << false << true;
    // Edit and clipboard modes count as unchanged while the text is still what was loaded, so no
    // question is asked.
    QTest::newRow("edit as loaded")
        << edit << QString() << true << QList<Answer>{} << false << true;
    QTest::newRow("clipboard as loaded")
        << clipboard << QString() << false << QList<Answer>{} << false << true;
}

// A picture typed or changed is not thrown away by a stray Escape or the close box: the question
// keeps it unless the user says otherwise, and Enter alone keeps it too.
void TestAAWindows::escapeAsksBeforeDroppingAChangedPicture()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(bool, closeBox);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    AAFixture f;
    f.titles().setSelectedIndex(0);
    // The clipboard text "clip" fills the memo only in FromClipboard mode.
    TfrmAAAdd w(AAAddRules(f.data->paths(), u"G"_s, f.titles(), AAAddRules::Mode(mode), 0),
                f.data->settings(), f.messages, u"clip"_s);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Kept so a window that stays open can be shown to still differ from what it opened with.
    const QString loaded = w.Memo->toPlainText();
    if (typed == u"-"_s) {
        // "-" clears the memo instead of typing; in the edit row this empties the loaded a1.
        w.Memo->clear();
    } else if (!typed.isEmpty()) {
        w.Memo->setFocus();
        QTest::keyClicks(w.Memo, typed);
    }
    const QString before = w.Memo->toPlainText();
    f.messages.answers = answers;
    // close() takes the close-box path; otherwise Escape is sent to the title box.
    if (closeBox)
        w.close();
    else
        QTest::keyClick(w.edtTitle, Qt::Key_Escape);
    if (asked) {
        QCOMPARE(f.messages.texts(), QStringList{u"入力した内容を破棄しますか？"_s});
        QCOMPARE(f.messages.shown.first().caption, u"Hanapot"_s);
        QCOMPARE(f.messages.shown.first().icon, hanapot::UserMessages::Icon::Question);
        // defaultNo makes Enter answer No, which keeps the picture.
        QVERIFY(f.messages.shown.first().defaultNo);
    } else {
        QVERIFY(f.messages.shown.isEmpty());
    }
    // A window that stays visible was not closed.
    QCOMPARE(w.isVisible(), !closed);
    if (!closed) {
        QCOMPARE(w.Memo->toPlainText(), before);
        QVERIFY(before != loaded);
    }
    // No path through this test adds a title.
    QCOMPARE(f.titles().count(), 3);
}

void TestAAWindows::closingStoresFontAndSize_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("how");
    // Eight rows cover each closing way for the preview and the add window, and one more for OK,
    // which only the add window has.
    for (const bool preview : {false, true}) {
        const char *window = preview ? "preview" : "add";
        for (const char *how : {"button", "Enter on the button", "close box", "Escape"})
            QTest::addRow("%s, %s", window, how) << preview << QString::fromLatin1(how);
    }
    QTest::newRow("add, OK") << false << u"OK"_s;
}

// However the window closes, the font it shows and its size are what the next one opens with.
void TestAAWindows::closingStoresFontAndSize()
{
    QFETCH(bool, preview);
    QFETCH(QString, how);
    AAFixture f;
    hanapot::TSettings &s = f.data->settings();
    f.titles().setSelectedIndex(0);
    // Both windows are held through their AAWindow base, so the font button, sizing and closing
    // code run the same way.
    std::unique_ptr<hanapot::AAWindow> w;
    TfrmAAAdd *add = nullptr;
    QPushButton *button = nullptr;
    if (preview) {
        auto p = std::make_unique<TfrmAAPreview>(u"x"_s, s);
        button = p->btnClose;
        w = std::move(p);
    } else {
        auto a = std::make_unique<TfrmAAAdd>(
            AAAddRules(f.data->paths(), u"G"_s, f.titles(), AAAddRules::Mode::New, 0), s,
            f.messages, QString());
        add = a.get();
        // In the add window the button is OK for the OK row and キャンセル for every other row.
        button = how == u"OK"_s ? a->btnOK : a->btnCancel;
        w = std::move(a);
    }
    // Margins are left, top, right, bottom: an outer 520x480 minus 2+2 and 20+2 gives the client
    // size 516x458 checked below.
    const QMargins frame(2, 20, 2, 2);
    w->setOuterSize({520, 480}, frame);
    // Replaces the font dialog with a function that returns IPAGothic at the initial size plus 4,
    // so 12 + 4 = 16.
    w->setFontPicker([](const QFont &initial, QWidget *) -> std::optional<QFont> {
        QFont chosen(u"IPAGothic"_s);
        chosen.setPointSize(initial.pointSize() + 4);
        return chosen;
    });
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->size(), QSize(516, 458));
    QTest::mouseClick(w->sbFont, Qt::LeftButton);
    QCOMPARE(w->sbFont->text(), u"IPAGothic (16pt)"_s);
    // The client grows to 546x468; the outer size is then 546+4 by 468+22, giving the 550x490
    // stored below.
    w->resize(w->width() + 30, w->height() + 10);
    // Title and text enable OK, so the OK row really adds an entry.
    if (add) {
        add->edtTitle->setText(u"new"_s);
        add->Memo->setPlainText(u"text"_s);
    }
    if (how == u"close box"_s)
        w->close();
    else if (how == u"Escape"_s)
        QTest::keyClick(w.get(), Qt::Key_Escape);
    else if (how == u"Enter on the button"_s) {
        // Enter presses the button that has the focus, キャンセル included.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
    } else
        QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    // The chosen font reaches the settings whichever way the window closed.
    QCOMPARE(s.aaFontName, u"IPAGothic"_s);
    QCOMPARE(s.aaFontSize, 16);
    const QSize stored =
        preview ? QSize(s.aaPreviewWidth, s.aaPreviewHeight) : QSize(s.aaWidth, s.aaHeight);
    const QSize other =
        preview ? QSize(s.aaWidth, s.aaHeight) : QSize(s.aaPreviewWidth, s.aaPreviewHeight);
    QCOMPARE(stored, QSize(550, 490));
    // Only the closing window's size is written; the other stays at 400x400.
    QCOMPARE(other, QSize(400, 400));
    // Only OK adds an entry.
    QCOMPARE(f.titles().count(), how == u"OK"_s ? 4 : 3);
}

// The font dialog changes the family and size; the rest of the font stays. The window leaves the
// top layer while the dialog is open.
void TestAAWindows::fontButtonTakesNameAndSizeOnly()
{
    AAFixture f;
    TfrmAAPreview w(u"x"_s, f.data->settings());
    QFont bold = w.Memo->font();
    bold.setBold(true);
    w.Memo->setFont(bold);
    QList<bool> layers;
    bool aboveWhilePicking = true;
    // The keep-above hook records each layer change instead of acting on the real window.
    w.setKeepAbove([&layers](QWidget &, bool above) { layers.append(above); });
    w.setFontPicker([&](const QFont &initial, QWidget *) -> std::optional<QFont> {
        // Reads the last recorded layer at the moment the dialog would be open; with nothing
        // recorded yet it reads true.
        aboveWhilePicking = layers.value(layers.size() - 1, true);
        // The picker must receive the memo's drawn family at 12 pt; any other initial font makes
        // it cancel, which fails the checks below.
        if (initial.family() != QFontInfo(w.Memo->font()).family() || initial.pointSize() != 12)
            return std::nullopt;
        QFont chosen(u"IPAGothic"_s);
        chosen.setPointSize(20);
        chosen.setItalic(true);
        return chosen;
    });
    w.sbFontClick();
    QVERIFY(!aboveWhilePicking);
    // The window leaves the top layer before the dialog and returns after: false, then true.
    QCOMPARE(layers, (QList<bool>{false, true}));
    QCOMPARE(w.Memo->font().family(), u"IPAGothic"_s);
    QCOMPARE(w.Memo->font().pointSize(), 20);
    // Bold from the memo survives and italic from the dialog is dropped, so only family and size
    // are taken.
    QVERIFY(w.Memo->font().bold());
    QVERIFY(!w.Memo->font().italic());
    QCOMPARE(w.sbFont->text(), u"IPAGothic (20pt)"_s);

    // A picker returning no font acts as a cancelled dialog, so the label keeps the previous
    // choice.
    w.setFontPicker([](const QFont &, QWidget *) { return std::optional<QFont>(); });
    w.sbFontClick();
    QCOMPARE(w.sbFont->text(), u"IPAGothic (20pt)"_s);
}

namespace {

// The controls Tab visits from `first`, in order, until it comes back to it.
QList<QWidget *> tabRound(QWidget *first)
{
    QList<QWidget *> visited;
    first->setFocus();
    // At most 12 steps, so a Tab order that never returns to the start still ends.
    for (int i = 0; i < 12; ++i) {
        QWidget *now = QApplication::focusWidget();
        // Stops when nothing has focus, or when focus is back on the start after at least one Tab.
        if (now == nullptr || (i > 0 && now == first))
            break;
        visited.append(now);
        QTest::keyClick(now, Qt::Key_Tab);
    }
    return visited;
}

} // namespace

// The font button stands at the bottom left, before the window's own buttons.
void TestAAWindows::tabReachesTheFontButtonWhereItStands()
{
    AAFixture f;
    TfrmAAAdd add(AAAddRules(f.data->paths(), u"G"_s, f.titles(), AAAddRules::Mode::New, 0),
                  f.data->settings(), f.messages, QString());
    add.show();
    // The window must be active, not only exposed, for focus and Tab to work.
    QVERIFY(QTest::qWaitForWindowActive(&add));
    // With both boxes filled OK is enabled and so takes part in the Tab round.
    add.edtTitle->setText(u"t"_s);
    add.Memo->setPlainText(u"x"_s);
    // The font button comes between the memo and OK, matching its place at the bottom left.
    QCOMPARE(tabRound(add.edtTitle),
             (QList<QWidget *>{add.edtTitle, add.Memo, add.sbFont, add.btnOK, add.btnCancel}));

    TfrmAAPreview preview(u"x"_s, f.data->settings());
    preview.show();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QCOMPARE(tabRound(preview.Memo),
             (QList<QWidget *>{preview.Memo, preview.sbFont, preview.btnClose}));
}

void TestAAWindows::previewShowsScrollBarsOnlyWhenNeeded()
{
    AAFixture f;
    // A short line fits the box, so neither scroll bar shows.
    TfrmAAPreview small(u"(・∀・)"_s, f.data->settings());
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    QVERIFY(!small.Memo->horizontalScrollBar()->isVisible());
    QVERIFY(!small.Memo->verticalScrollBar()->isVisible());

    // Wider and taller than the box.
    const QString line = QString(300, u'＿');
    TfrmAAPreview large(QStringList(200, line).join(u'\n'), f.data->settings());
    large.show();
    QVERIFY(QTest::qWaitForWindowExposed(&large));
    // QTRY_VERIFY retries until the bar shows or its timeout runs out.
    QTRY_VERIFY(large.Memo->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(large.Memo->verticalScrollBar()->isVisible());
}

// The settings keep the Windows name; the text is drawn with IPA P Gothic.
void TestAAWindows::defaultFontIsDrawnWithTheMetricCompatibleGothic()
{
    // Substitutes are installed before the window is built, so its font resolves through them.
    hanapot::installAAFontSubstitutes();
    AAFixture f;
    TfrmAAPreview w(u"x"_s, f.data->settings());
    // The memo keeps the settings name as its family; QFontInfo reports the family actually drawn.
    QCOMPARE(w.Memo->font().family(), u"ＭＳ Ｐゴシック"_s);
    const QString drawn = QFontInfo(w.Memo->font()).family();
    // The comparison needs the substitute installed; without it the test is skipped rather than
    // failed.
    if (!QFontDatabase::families().contains(u"IPAPGothic"_s))
        QSKIP("IPA P Gothic is not installed (fonts-ipafont-gothic)");
    QCOMPARE(drawn, u"IPAPGothic"_s);
    QFont picked(u"IPAGothic"_s);
    // A family picked by name is drawn as itself, not replaced.
    QCOMPARE(QFontInfo(picked).family(), u"IPAGothic"_s);

    // The font dialog opens at IPA P Gothic; taking it (here with another size) keeps the name.
    QString offered;
    w.setFontPicker([&offered](const QFont &initial, QWidget *) -> std::optional<QFont> {
        offered = initial.family();
        QFont chosen(initial.family());
        chosen.setPointSize(14);
        return chosen;
    });
    w.sbFontClick();
    // The dialog was offered the drawn family, not the settings name.
    QCOMPARE(offered, u"IPAPGothic"_s);
    // The family was not changed, so the label keeps the settings name with the new size.
    QCOMPARE(w.sbFont->text(), u"ＭＳ Ｐゴシック (14pt)"_s);
    // Rejecting closes the window and stores the font; the stored name is still the settings one.
    w.reject();
    QCOMPARE(f.data->settings().aaFontName, u"ＭＳ Ｐゴシック"_s);
}

void TestAAWindows::previewShowsTheEntryReadOnly()
{
    AAFixture f;
    f.titles().setSelectedIndex(0);
    f.window->show();
    // The handler is registered before the click, since the preview runs modally and the click
    // returns only after it closes.
    onModal<TfrmAAPreview>([](TfrmAAPreview &w) {
        QCOMPARE(w.windowTitle(), u"アスキーアートプレビュー"_s);
        QCOMPARE(w.GroupBox->title(), u"プレビュー"_s);
        QVERIFY(w.Memo->isReadOnly());
        QCOMPARE(w.Memo->toPlainText(), u" /\\_/\\\n( o.o )\n"_s);
        QCOMPARE(w.sbFont->text(), u"ＭＳ Ｐゴシック (12pt)"_s);
        w.btnClose->click();
    });
    // Opens the preview of the selected entry a1.
    f.window->sbAAPreview->click();
    // No modal window is left open after the handler closed it.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(f.messages.shown.isEmpty());
}

// The windows' own controls are drawn in the program's face, as every other window of the
// program; only the text box has the AA font.
void TestAAWindows::windowsAreDrawnInTheProgramFont()
{
    AAFixture f;
    f.titles().setSelectedIndex(0);
    const QFont program = hanapot::programFont();
    QStringList seen;
    const auto check = [&seen, &program](hanapot::AAWindow &w, QPushButton *button) {
        seen.append(w.objectName());
        // Pixel size is compared as well as families, so the whole program face is checked.
        QCOMPARE(button->font().families(), program.families());
        QCOMPARE(button->font().pixelSize(), program.pixelSize());
        QCOMPARE(w.GroupBox->font().families(), program.families());
        QCOMPARE(w.Memo->font().families(), QStringList{u"ＭＳ Ｐゴシック"_s});
        QCOMPARE(w.Memo->font().pointSize(), 12);
    };
    // Registered first; triggering the menu item then opens the add window modally.
    onModal<TfrmAAAdd>([&check](TfrmAAAdd &w) {
        check(w, w.btnOK);
        w.btnCancel->click();
    });
    f.window->mnuAAAddSub->trigger();
    onModal<TfrmAAPreview>([&check](TfrmAAPreview &w) {
        check(w, w.btnClose);
        w.btnClose->click();
    });
    f.window->sbAAPreview->click();
    // Both windows were checked, in this order, as their object names show.
    QCOMPARE(seen, (QStringList{u"frmAAAdd"_s, u"frmAAPreview"_s}));
}

void TestAAWindows::buttonsAndMenusFollowTheSelection()
{
    AAFixture f;
    TfrmMain &w = *f.window;
    // -1 clears the selection; UpdateListButtons is called so the buttons reflect it before they
    // are read.
    f.titles().setSelectedIndex(-1);
    w.UpdateListButtons();
    for (QToolButton *b : {w.sbEdit4, w.sbDelete4, w.sbAAPreview})
        QVERIFY(!b->isEnabled());
    // Adding needs a genre, not a selection, so it stays enabled.
    QVERIFY(w.sbAdd4->isEnabled());
    QVERIFY(!enabledOnPopup(w.pmAAMain, w.mnuAutoPasteAA));
    // Read after the popup update emitted just above, without emitting again.
    QVERIFY(!w.mnuAAMove->isEnabled());
    QVERIFY(w.mnuAAAdd->isEnabled() && w.mnuAAClipAdd->isEnabled());

    // A press on an entry selects it and enables its buttons.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Index 2 is a3, the last entry.
    const QRect last = w.lbAA->visualRect(f.titles().index(2));
    // Press and release at the row's centre act as a click on it.
    QTest::mousePress(w.lbAA->viewport(), Qt::LeftButton, {}, last.center());
    QTest::mouseRelease(w.lbAA->viewport(), Qt::LeftButton, {}, last.center());
    QCOMPARE(f.titles().selectedIndex(), 2);
    for (QToolButton *b : {w.sbEdit4, w.sbDelete4, w.sbAAPreview})
        QVERIFY(b->isEnabled());
    QVERIFY(enabledOnPopup(w.pmAAMain, w.mnuAAEdit));
    // The last entry can move up but not down.
    QVERIFY(w.mnuAAUp->isEnabled() && w.mnuAAIUp->isEnabled());
    QVERIFY(!w.mnuAADown->isEnabled() && !w.mnuAAIDown->isEnabled());

    // Adding from the clipboard follows its contents: disabled while empty, enabled once it holds
    // text.
    QGuiApplication::clipboard()->clear();
    QVERIFY(!enabledOnPopup(w.pmAA, w.mnuAAClipAddSub));
    QVERIFY(w.mnuAAAddSub->isEnabled());
    QGuiApplication::clipboard()->setText(u"x"_s);
    QVERIFY(enabledOnPopup(w.pmAA, w.mnuAAClipAddSub));
}

// With no AA genre the entry path has no folder: nothing that needs one can be started.
void TestAAWindows::noGenreDisablesWhatNeedsOne()
{
    // A plain Fixture seeds no AA genre, so the genre index is -1.
    Fixture f;
    f.showTab(TfrmMain::tsAA);
    TfrmMain &w = *f.window;
    QCOMPARE(f.data->aaGenreIndex(), -1);
    for (QToolButton *b : {w.sbAdd4, w.sbEdit4, w.sbDelete4, w.sbAAPreview})
        QVERIFY(!b->isEnabled());
    // With clipboard text present, only the missing genre can be what disables clipboard adding.
    QGuiApplication::clipboard()->setText(u"x"_s);
    QVERIFY(!enabledOnPopup(w.pmAAMain, w.mnuAAAdd));
    QVERIFY(!w.mnuAAClipAdd->isEnabled());
    QVERIFY(!enabledOnPopup(w.pmAA, w.mnuAAAddSub));
    QVERIFY(!w.mnuAAClipAddSub->isEnabled());
    // Triggering add anyway shows no message.
    w.mnuAAAdd->trigger();
    QVERIFY(f.messages.shown.isEmpty());
}

void TestAAWindows::newEntryLandsInFileAndList()
{
    // With this RegistPos setting and a1 selected, the new entry is inserted right after a1.
    AAFixture f("[Other]\r\nRegistPos=3\r\n"_ba);
    f.titles().setSelectedIndex(0);
    bool sawEditFlags = true;
    onModal<TfrmAAAdd>([&](TfrmAAAdd &w) {
        // Read inside the handler, since the flags are reset once the window closes; clipboard
        // mode must be on and edit mode off.
        sawEditFlags = f.window->FAAEditMode || !f.window->FAAFromClipboard;
        // The program is held open while the modal window runs.
        QVERIFY(f.program->FHoldOpen);
        // The clipboard's CRLF lines appear in the memo with LF.
        QCOMPARE(w.Memo->toPlainText(), u"L1\nL2\n"_s);
        w.edtTitle->setText(u"猫"_s);
        w.btnOK->click();
    });
    QGuiApplication::clipboard()->setText(u"L1\r\nL2\r\n"_s);
    f.window->mnuAAClipAdd->trigger();
    QVERIFY(!sawEditFlags);
    QVERIFY(!f.window->FAAFromClipboard && !f.program->FHoldOpen);
    // The new entry sits at index 1 and is selected there.
    QCOMPARE(f.titles().items(), (QStringList{u"a1"_s, u"猫"_s, u"a2"_s, u"a3"_s}));
    QCOMPARE(f.titles().selectedIndex(), 1);
    // The entry file gets CRLF breaks again.
    QCOMPARE(f.entry(u"猫"_s), "L1\r\nL2\r\n"_ba);
    // The title list is rewritten with the new title, as bytes, between a1 and a2.
    QCOMPARE(f.titleList(), "a1\r\n\x94\x4c\r\na2\r\na3\r\n"_ba);
    // Edit is enabled because the new entry is selected.
    QVERIFY(f.window->sbEdit4->isEnabled());
}

void TestAAWindows::cancelStillSavesTheListUnchanged()
{
    AAFixture f;
    // The list in memory is what the file gets once the window has closed.
    f.titles().moveItem(0, 2);
    onModal<TfrmAAAdd>([](TfrmAAAdd &w) {
        w.edtTitle->setText(u"never"_s);
        w.Memo->setPlainText(u"x"_s);
        w.btnCancel->click();
    });
    f.window->mnuAAAddSub->trigger();
    // The file receives the moved order a2, a3, a1 even though the add was cancelled.
    QCOMPARE(f.titleList(), "a2\r\na3\r\na1\r\n"_ba);
    // Cancelling writes no entry file.
    QVERIFY(!QFile::exists(f.dir.filePath(u"Data/AA/G/never.txt"_s)));
}

void TestAAWindows::editRenamesTheEntry()
{
    AAFixture f;
    // Index 1 is a2, which the edit window loads.
    f.titles().setSelectedIndex(1);
    onModal<TfrmAAAdd>([&f](TfrmAAAdd &w) {
        // Edit mode is flagged only while the window is open, and cleared after.
        QVERIFY(f.window->FAAEditMode);
        QCOMPARE(w.edtTitle->text(), u"a2"_s);
        w.edtTitle->setText(u"A2"_s);
        w.Memo->setPlainText(u"a2\n"_s);
        w.btnOK->click();
    });
    f.window->sbEdit4->click();
    QVERIFY(!f.window->FAAEditMode);
    QCOMPARE(f.titles().items(), (QStringList{u"a1"_s, u"A2"_s, u"a3"_s}));
    QCOMPARE(f.titles().selectedIndex(), 1);
    // Renaming removes the old file rather than leaving it beside the new one.
    QVERIFY(!QFile::exists(f.dir.filePath(u"Data/AA/G/a2.txt"_s)));
    QCOMPARE(f.entry(u"A2"_s), "a2\r\n"_ba);
    // The list keeps the entry's place under its new title.
    QCOMPARE(f.titleList(), "a1\r\nA2\r\na3\r\n"_ba);
}

void TestAAWindows::deleteKeyDeletesTheSelectedEntry()
{
    AAFixture f;
    TfrmMain &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // a3, the last entry, is selected.
    f.titles().setSelectedIndex(2);
    w.lbAA->setFocus();
    QTest::keyClick(w.lbAA, Qt::Key_Delete);
    QCOMPARE(f.messages.texts(), QStringList{u"「a3」 を削除しますか？"_s});
    QVERIFY(!QFile::exists(f.dir.filePath(u"Data/AA/G/a3.txt"_s)));
    // After the last entry is deleted the selection moves to the new last one, index 1.
    QCOMPARE(f.titles().selectedIndex(), 1);
    QCOMPARE(f.titleList(), "a1\r\na2\r\n"_ba);

    // Without a selection the key does nothing.
    f.titles().setSelectedIndex(-1);
    QTest::keyClick(w.lbAA, Qt::Key_Delete);
    // Still the one message from the first deletion.
    QCOMPARE(f.messages.shown.size(), 1);

    // An entry whose file is gone (here with its whole folder) is told once and keeps its
    // title; the list is not written for it.
    QVERIFY(QDir(f.dir.filePath(u"Data/AA/G"_s)).removeRecursively());
    // Cleared so only this deletion's messages are compared.
    f.messages.shown.clear();
    f.titles().setSelectedIndex(0);
    QTest::keyClick(w.lbAA, Qt::Key_Delete);
    QCOMPARE(f.messages.texts(),
             (QStringList{u"「a1」 を削除しますか？"_s, u"ファイルの削除に失敗しました。"_s}));
    QCOMPARE(f.titles().items(), (QStringList{u"a1"_s, u"a2"_s}));
}

void TestAAWindows::useCopiesWithCrLfAndLeavesTheHistory()
{
    // Settings turn AutoPaste off; both the button and the menu item are then expected to copy
    // only.
    AAFixture f("[AutoPaste]\r\nAutoPaste=0\r\n"_ba);
    f.titles().setSelectedIndex(0);
    // Snapshot taken before using the entry, compared after: using it adds nothing to the history.
    const QStringList history = f.data->history().items();
    f.window->sbAutoPaste4->click();
    // a1's lone LF breaks reach the clipboard as CRLF.
    QCOMPARE(f.platform.clipboardText(), u" /\\_/\\\r\n( o.o )\r\n"_s);
    // Cleared so the second copy is seen to write again.
    f.platform.setClipboardText(QString());
    f.window->mnuCopyAA->trigger();
    QCOMPARE(f.platform.clipboardText(), u" /\\_/\\\r\n( o.o )\r\n"_s);
    QCOMPARE(f.data->history().items(), history);
    QVERIFY(f.messages.shown.isEmpty());

    // A byte that belongs to no character reaches the clipboard as U+FFFD, not as half a
    // character.
    f.write(u"Data/AA/G/a2.txt"_s, QByteArray("a\x80"
                                              "b\n"));
    f.titles().setSelectedIndex(1);
    f.window->sbCopy4->click();
    // The stray byte comes out as U+FFFD and the LF as CRLF.
    QCOMPARE(f.platform.clipboardText(), u"a\uFFFDb\r\n"_s);
}

void TestAAWindows::useOfAMissingEntryTellsAndKeepsTheClipboard()
{
    AAFixture f;
    // a2's file is removed while its title stays in the list.
    QVERIFY(QFile::remove(f.dir.filePath(u"Data/AA/G/a2.txt"_s)));
    f.titles().setSelectedIndex(1);
    f.platform.setClipboardText(u"before"_s);
    // Copy and preview each fail with the same warning.
    f.window->sbCopy4->click();
    f.window->sbAAPreview->click();
    // The failed copy leaves the earlier clipboard text in place.
    QCOMPARE(f.platform.clipboardText(), u"before"_s);
    QCOMPARE(f.messages.texts(), QStringList(2, u"「a2.txt」 の読み込みに失敗しました。"_s));
    QCOMPARE(f.messages.shown.first().icon, hanapot::UserMessages::Icon::Warning);
    // The preview does not open.
    QVERIFY(!QApplication::activeModalWidget());
}

// The windows open at their stored outer size, below the main window's caption, and the main
// window leaves the top layer while one is open.
void TestAAWindows::windowsOpenAtTheirSizeAndSuspendStayOnTop()
{
    // Settings turn stay-on-top on and give the preview a stored outer size of 610x450.
    AAFixture f("[Window]\r\nStayOnTop=1\r\n[AA]\r\nPreviewWidth=610\r\nPreviewHeight=450\r\n"_ba);
    TfrmMain &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    f.titles().setSelectedIndex(0);
    bool mainAboveMeanwhile = true;
    bool previewAbove = false;
    QSize outer;
    onModal<TfrmAAPreview>([&](TfrmAAPreview &p) {
        // Read while the preview is open.
        mainAboveMeanwhile = f.layer.keptAbove(w.winId());
        // Each time it is activated, the window is raised above all others.
        QEvent activated(QEvent::WindowActivate);
        QApplication::sendEvent(&p, &activated);
        previewAbove = f.layer.keptAbove(p.winId());
        outer = p.frameGeometry().size();
        // The outer size is rebuilt from the client size plus the main window's frame margins;
        // when none are reported, the style's title bar height is added as the top margin.
        const QMargins frame = w.windowHandle()->frameMargins();
        outer = p.size().grownBy(
            frame.isNull() ? QMargins(0, w.style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0)
                           : frame);
        p.close();
    });
    w.sbAAPreview->click();
    QVERIFY(!mainAboveMeanwhile);
    QVERIFY(previewAbove);
    // The main window is back on the top layer once the preview has closed.
    QVERIFY(f.layer.keptAbove(w.winId()));
    // The preview opened at its stored outer size, and closing it wrote that size back.
    QCOMPARE(outer, QSize(610, 450));
    QCOMPARE(f.data->settings().aaPreviewWidth, 610);
    QCOMPARE(f.data->settings().aaPreviewHeight, 450);
}

void TestAAWindows::dropSavesTheTitleList()
{
    AAFixture f;
    TfrmMain &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    f.titles().setSelectedIndex(0);
    // Dropping the selected a1 at index 2 writes a2, a3, a1, and the selection follows to index 2.
    Q_EMIT w.lbAA->dropped(2);
    QCOMPARE(f.titleList(), "a2\r\na3\r\na1\r\n"_ba);
    QCOMPARE(f.titles().selectedIndex(), 2);
    // Below the last entry: nothing moves, the list is still written.
    QVERIFY(QFile::remove(f.dir.filePath(u"Data/AA/G/G.lst"_s)));
    // The file was deleted just before, so its presence afterwards shows the list was written
    // again.
    Q_EMIT w.lbAA->dropped(-1);
    QCOMPARE(f.titleList(), "a2\r\na3\r\na1\r\n"_ba);
}

// The tab's list shows the picture of the title the pointer rests on, from the current genre, in
// the AA font.
void TestAAWindows::restingOnATitleShowsItsPicture()
{
    AAFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    QWidget *viewport = f.window->lbAA->viewport();
    // Centre of the first row, a1.
    const QPoint at = f.window->lbAA->visualRect(f.window->lbAA->model()->index(0, 0)).center();
    // A ToolTip help event at that point is what a resting pointer delivers.
    QHelpEvent rest(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &rest);
    // The popup is created as a child of the list.
    const auto *preview = f.window->lbAA->findChild<hanapot::AAPreviewPopup *>();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    // The popup text lacks a1's final line break.
    QCOMPARE(preview->picture()->text(), u" /\\_/\\\n( o.o )"_s);
    // The popup's first font family is the AA font name from the settings.
    QCOMPARE(preview->picture()->font().families().value(0), f.data->settings().aaFontName);
}

// QTEST_MAIN creates the application and runs every slot; the moc include supplies the Q_OBJECT
// code for a class defined in a .cpp file.
QTEST_MAIN(TestAAWindows)
#include "tst_aawindows.moc"
