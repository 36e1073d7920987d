// The main window's search: how it opens and closes, and how a result is used.

#include "common/testfiles.h"
#include "core/inifile.h"
#include "core/listfile.h"
#include "program/programfixture.h"
#include "widgets/itemlistview.h"
#include "windows/searchwindow.h"

#include <QLineEdit>
#include <QListView>

using namespace Qt::Literals::StringLiterals;
using hanapot::Conductor;
using hanapot::TfrmMain;
using hanapot::test::Fixture;

namespace {

// The fixture's lists, a second kaomoji genre 驚き on disk only, and an AA genre 猫 with the
// pictures ねこ (on disk) and いぬ (whose file is missing).
Fixture searchFixture()
{
    // The callback adds data files to the fixture's directory; a failing QVERIFY inside a lambda
    // returns only from that lambda, while QtTest still records the failure.
    return Fixture({}, [](const Fixture &f) {
        const auto paths = hanapot::TDataPaths::fromAppDir(f.dir.path(), u"hanapot"_s);
        {
            // The block ends the IniFile's lifetime right after its explicit save, before the list
            // files are written.
            hanapot::IniFile ini(paths.GenreListFile());
            // Each section gets one extra entry, keyed by the same number that is written as its
            // Count.
            ini.writeInteger(u"FMItem", u"Count", 1);
            ini.writeString(u"FMItem", u"1", u"驚き"_s);
            ini.writeInteger(u"AAItem", u"Count", 0);
            ini.writeString(u"AAItem", u"0", u"猫"_s);
            // The test treats a false result from save() as a successful write.
            QVERIFY(!ini.save());
        }
        // The entry file for ねこ is written inside this directory, so it must exist first; いぬ gets
        // a title but no entry file, which aMissingPictureIsReported relies on.
        QVERIFY(QDir().mkpath(*paths.aaGenreDir(u"猫"_s)));
        const auto write = [](const QString &path, const QStringList &items) {
            QVERIFY(hanapot::test::writeFile(path, hanapot::formatListFile({items})));
        };
        // k2 repeats an item of the shown kaomoji genre, so a search for k2 checks that one text
        // is listed only once.
        write(*paths.kaomojiFile(u"驚き"_s), {u"(ﾟДﾟ)"_s, u"k2"_s});
        write(*paths.aaTitleListFile(u"猫"_s), {u"ねこ"_s, u"いぬ"_s});
        // When this picture is pasted, the clipboard gets these lines, each ended by \r\n (see the
        // ネコ row of aResultIsUsedAsItsListWould).
        write(*paths.aaEntryFile(u"猫"_s, u"ねこ"_s), {u"／l、"_s, u"（ﾟ､ ｡ ７"_s});
    });
}

// Returns the display text of every row in lbSearch's model, column 0, in model order; each row
// reads as the text, a full-width space and the genre in ［］.
QStringList shownResults(const TfrmMain &w)
{
    QStringList rows;
    for (int row = 0; row < w.lbSearch->model()->rowCount(); ++row)
        rows.append(w.lbSearch->model()->index(row, 0).data().toString());
    return rows;
}

void showAndActivate(TfrmMain &w)
{
    w.show();
    // Focus checks and key clicks need the window active, not merely exposed.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestMainWindowSearch final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typingInAListSearchesAndEscapeGoesBack();
    void aChangeWhileClosedShowsAtTheNextOpening();
    void ctrlFOpensTheBoxOverTheTabs();
    void aResultIsUsedAsItsListWould_data();
    void aResultIsUsedAsItsListWould();
    void aMissingPictureIsReported();
    void searchWindowPastesWhereTheUserWas_data();
    void searchWindowPastesWhereTheUserWas();
    void popupMenuEntryOpensTheSearchWindow();
};

void TestMainWindowSearch::typingInAListSearchesAndEscapeGoesBack()
{
    Fixture f = searchFixture();
    TfrmMain &w = *f.window;
    f.showTab(TfrmMain::tsKaomoji);
    showAndActivate(w);
    // The box may not exist until a search is first opened, so a null pointer counts as hidden.
    QVERIFY(!w.edtSearch || w.edtSearch->isHidden());
    w.lbKaomoji->setFocus();

    QTest::keyClicks(w.lbKaomoji, u"k2"_s);
    QVERIFY(w.edtSearch->isVisible());
    QCOMPARE(w.edtSearch->text(), u"k2"_s);
    QCOMPARE(QApplication::focusWidget(), w.edtSearch);
    QVERIFY(w.lbSearch->isVisible());
    QVERIFY(w.pcMain->isHidden());
    // The shown genre from memory and the other one from disk; the same text once.
    QCOMPARE(shownResults(w), QStringList{u"k2　［喜］"_s});

    // Going on typing narrows or widens the results; the genre's name finds its items.
    w.edtSearch->setText(u"驚"_s);
    // The query 驚 matches no item text, only the genre name 驚き, so both of that genre's items
    // appear; k2 is now listed as its 驚き copy.
    QCOMPARE(shownResults(w), (QStringList{u"(ﾟДﾟ)　［驚き］"_s, u"k2　［驚き］"_s}));

    // Escape empties and hides the box, brings back the tabs and returns focus to the list that
    // was typed in.
    QTest::keyClick(w.edtSearch, Qt::Key_Escape);
    QVERIFY(w.edtSearch->isHidden());
    QCOMPARE(w.edtSearch->text(), QString());
    QVERIFY(w.lbSearch->isHidden());
    QVERIFY(w.pcMain->isVisible());
    QCOMPARE(QApplication::focusWidget(), w.lbKaomoji);
    // Keys that type nothing still work in the list as before.
    QTest::keyClick(w.lbKaomoji, Qt::Key_Down);
    // The arrow key moves in the list and does not open the box.
    QVERIFY(w.edtSearch->isHidden());
}

void TestMainWindowSearch::aChangeWhileClosedShowsAtTheNextOpening()
{
    Fixture f = searchFixture();
    TfrmMain &w = *f.window;
    f.showTab(TfrmMain::tsKaomoji);
    showAndActivate(w);
    w.lbKaomoji->setFocus();
    QTest::keyClicks(w.lbKaomoji, u"k"_s);
    QCOMPARE(shownResults(w), (QStringList{u"k1　［喜］"_s, u"k2　［喜］"_s, u"k3　［喜］"_s}));
    QTest::keyClick(w.edtSearch, Qt::Key_Escape);

    // Meanwhile a favourite is added, and another program rewrites the genre on show and the
    // one that is not.
    f.data->favorites().appendItem(u"k4"_s);
    // The shown genre now holds k1 and k6 only, so k2 and k3 must drop out of the next results.
    f.write(u"Data/FaceMark/喜.txt"_s, "k1\r\nk6\r\n"_ba);
    // The other genre is replaced by k5, so (ﾟДﾟ) and the 驚き copy of k2 are gone.
    f.write(u"Data/FaceMark/驚き.txt"_s, "k5\r\n"_ba);
    f.data->takeInOutsideChanges(); // what the program does once it sees the files change

    QTest::keyClicks(w.lbKaomoji, u"k"_s);
    // Favourites come first, then the shown genre, then the genre read from disk.
    QCOMPARE(shownResults(w), (QStringList{u"k4　［お気に入り］"_s, u"k1　［喜］"_s,
                                           u"k6　［喜］"_s, u"k5　［驚き］"_s}));
}

void TestMainWindowSearch::ctrlFOpensTheBoxOverTheTabs()
{
    Fixture f = searchFixture();
    TfrmMain &w = *f.window;
    showAndActivate(w);
    // The shortcut is sent to the window itself, not to a list, and opens an empty box.
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w.edtSearch->isVisible());
    QCOMPARE(QApplication::focusWidget(), w.edtSearch);
    // Nothing typed yet: the tabs stay.
    QVERIFY(w.pcMain->isVisible());
    QVERIFY(w.lbSearch->isHidden());
    // The box sits wholly above the tab widget rather than covering it.
    QVERIFY(w.edtSearch->geometry().bottom() <= w.pcMain->geometry().top());
}

void TestMainWindowSearch::aResultIsUsedAsItsListWould_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("downs"); // arrow presses in the box before Enter
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QStringList>("history");

    // The query F2 finds f2, so the match ignores letter case.
    QTest::newRow("a favourite: recorded")
        << u"F2"_s << 0 << false << u"f2"_s << QStringList{u"f2"_s, u"h1"_s};
    QTest::newRow("a genre on disk: recorded")
        << u"ﾟдﾟ"_s << 0 << false << u"(ﾟДﾟ)"_s << QStringList{u"(ﾟДﾟ)"_s, u"h1"_s};
    QTest::newRow("the second result, by the arrow")
        << u"k"_s << 1 << false << u"k2"_s << QStringList{u"k2"_s, u"h1"_s};
    QTest::newRow("double-click") << u"k3"_s << 0 << true << u"k3"_s
                                  << QStringList{u"k3"_s, u"h1"_s};
    // An item chosen from the history leaves h1 once, with no duplicate entry added.
    QTest::newRow("the history: left as it is")
        << u"h1"_s << 0 << false << u"h1"_s << QStringList{u"h1"_s};
    // A katakana query reaches the hiragana picture title; the whole picture is pasted, and the
    // history is left as it was.
    QTest::newRow("an AA picture: not recorded")
        << u"ネコ"_s << 0 << false << u"／l、\r\n（ﾟ､ ｡ ７\r\n"_s << QStringList{u"h1"_s};
}

void TestMainWindowSearch::aResultIsUsedAsItsListWould()
{
    QFETCH(QString, query);
    QFETCH(int, downs);
    QFETCH(bool, doubleClick);
    QFETCH(QString, pasted);
    QFETCH(QStringList, history);

    Fixture f = searchFixture();
    // With the interval at 0, the clipboard write, the activation and the keystrokes are all
    // expected to be done once the click or key press returns.
    f.data->settings().autoPasteInterval = 0;
    // Window 42 is the fake platform's previous window, and it is the only window the paste may
    // activate.
    f.platform.setPreviousWindow(42);
    TfrmMain &w = *f.window;
    showAndActivate(w);
    w.openSearch(query);
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(w.edtSearch, Qt::Key_Down);
    if (doubleClick) {
        const QRect row = w.lbSearch->visualRect(w.lbSearch->model()->index(0, 0));
        // The first click of a double-click is a click.
        QTest::mouseClick(w.lbSearch->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(w.lbSearch->viewport(), Qt::LeftButton, {}, row.center());
    } else {
        QTest::keyClick(w.edtSearch, Qt::Key_Return);
    }

    // The double-click row uses the first result, so k3 must be the first match of its query.
    QCOMPARE(f.platform.clipboardText(), pasted);
    QCOMPARE(f.platform.activationRequests(), QList<hanapot::platform::NativeWindow>{42});
    QVERIFY(!f.platform.sentStrokes().isEmpty());
    QCOMPARE(f.data->history().items(), history);
    // A successful use shows no message.
    QVERIFY(f.messages.shown.isEmpty());
}

void TestMainWindowSearch::aMissingPictureIsReported()
{
    Fixture f = searchFixture();
    f.platform.setPreviousWindow(42);
    TfrmMain &w = *f.window;
    showAndActivate(w);
    // いぬ has a title in 猫's list, but its entry file was never written.
    w.openSearch(u"いぬ"_s);
    QCOMPARE(shownResults(w), QStringList{u"いぬ　［AA: 猫］"_s});
    QTest::keyClick(w.edtSearch, Qt::Key_Return);
    QCOMPARE(f.messages.texts(), QStringList{u"「いぬ.txt」 の読み込みに失敗しました。"_s});
    // On a failed read nothing is copied and no window is activated.
    QCOMPARE(f.platform.clipboardWrites(), 0);
    QVERIFY(f.platform.activationRequests().isEmpty());
}

void TestMainWindowSearch::searchWindowPastesWhereTheUserWas_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << u"Enter"_s;
    QTest::newRow("Escape") << u"Escape"_s;
    QTest::newRow("turning to another window") << u"away"_s;
}

void TestMainWindowSearch::searchWindowPastesWhereTheUserWas()
{
    QFETCH(QString, how);
    const bool choose = how == u"Enter"_s;
    constexpr hanapot::platform::NativeWindow Browser = 0x3b; // active when it was asked for
    constexpr hanapot::platform::NativeWindow Editor = 42;    // where the window walk leads

    Fixture f = searchFixture();
    f.data->settings().autoPasteInterval = 0;
    f.platform.setPreviousWindow(Editor);
    f.platform.setCurrentWindow(Browser);
    TfrmMain &w = *f.window;
    Conductor &program = *f.program;
    // The main window stays hidden: the program sits in the tray.
    program.searchCommand();
    hanapot::TfrmSearch *search = program.searchWindow();
    QVERIFY(search != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(search));
    QCOMPARE(QApplication::focusWidget(), search->edtSearch);
    QVERIFY(w.isHidden());

    QTest::keyClicks(search->edtSearch, u"K3"_s);
    QCOMPARE(search->lbSearch->model()->rowCount(), 1);
    // The window is still in front as the text goes to the clipboard.
    std::optional<bool> inFrontAtCopy;
    // The observer runs for each platform entry; only entries starting with clipboard record
    // whether the search window is still visible.
    f.platform.setObserver([&](const QString &entry) {
        if (entry.startsWith(u"clipboard"_s))
            inFrontAtCopy = search->isVisible();
    });
    // Activating the main window takes activation from the search window, which is expected to
    // close it like Escape does.
    if (how == u"away"_s)
        showAndActivate(w);
    else
        QTest::keyClick(search->edtSearch, choose ? Qt::Key_Return : Qt::Key_Escape);
    QVERIFY(search->isHidden());
    if (choose) {
        QCOMPARE(inFrontAtCopy, std::optional(true));
        QCOMPARE(f.platform.clipboardText(), u"k3"_s);
        // Enter pastes into Browser, the window that was current when the search was asked for,
        // and not into Editor.
        QCOMPARE(f.platform.activationRequests(), QList<hanapot::platform::NativeWindow>{Browser});
        QCOMPARE(f.data->history().items(), (QStringList{u"k3"_s, u"h1"_s}));
        return;
    }
    // Escape or turning away closes the window without copying anything.
    QCOMPARE(f.platform.clipboardWrites(), 0);
    // Nothing is left remembered: the next use goes where the window walk leads.
    showAndActivate(w);
    w.openSearch(u"f1"_s);
    QTest::keyClick(w.edtSearch, Qt::Key_Return);
    // The remembered Browser was dropped, so a paste from the main window falls back to the
    // previous window.
    QCOMPARE(f.platform.activationRequests(), QList<hanapot::platform::NativeWindow>{Editor});
    // And the window opens again, empty.
    program.searchCommand();
    // The same TfrmSearch object is shown again with its box cleared.
    QVERIFY(search->isVisible());
    QCOMPARE(search->edtSearch->text(), QString());
}

void TestMainWindowSearch::popupMenuEntryOpensTheSearchWindow()
{
    constexpr hanapot::platform::NativeWindow Browser = 0x3b;
    Fixture f = searchFixture();
    f.data->settings().autoPasteInterval = 0;
    f.data->settings().searchPopupMenuEntry = true;
    f.platform.setPreviousWindow(42);
    f.platform.setCurrentWindow(Browser);
    Conductor &program = *f.program;
    QStringList firstEntries;
    // The runner stands in for showing the menu: it records the first two entries and picks the
    // first one, which the test expects to be the search entry.
    program.setPopupMenuRunner([&](hanapot::PopupMenuModel &menu, const QPoint &) {
        // Two entries are read with at(), so the menu must hold at least two.
        for (std::size_t i = 0; i < 2; ++i)
            firstEntries.append(menu.entries.at(i).separator ? u"-"_s : menu.entries.at(i).caption);
        return std::optional(hanapot::popupCommand(menu.entries.front(), nullptr));
    });
    // The menu is opened by the mini window at (30, 40), the point where the search window is
    // expected to appear.
    QVERIFY(program.openPopupMenu(hanapot::PopupOpener::MiniWindow, QPoint(30, 40)));
    QCOMPARE(firstEntries, (QStringList{u"検索(&F)..."_s, u"-"_s}));

    // The window opens where the menu was, and the menu's target waits for its choice.
    hanapot::TfrmSearch *search = program.searchWindow();
    QVERIFY(search != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(search));
    QCOMPARE(search->pos(), QPoint(30, 40));
    // No window is activated while the search window waits for a choice.
    QVERIFY(f.platform.activationRequests().isEmpty());
    QTest::keyClicks(search->edtSearch, u"f2"_s);
    QTest::keyClick(search->edtSearch, Qt::Key_Return);
    QCOMPARE(f.platform.clipboardText(), u"f2"_s);
    // The paste goes to Browser, the window current when the menu opened, not to the previous
    // window 42.
    QCOMPARE(f.platform.activationRequests(), QList<hanapot::platform::NativeWindow>{Browser});
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindowSearch)
#include "tst_mainwindowsearch.moc"
