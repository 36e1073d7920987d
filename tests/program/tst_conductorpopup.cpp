// The hot key and the popup menu the program opens: the registration, the guards that keep the
// menu shut, the flags around it and what the chosen entry does. The menu widget is replaced by
// a scripted user who picks an entry of the built menu.

#include "core/hotkey.h"
#include "genres/aawindows.h"
#include "lists/addeditdialogs.h"
#include "platform/fake/fakeglobalhotkeys.h"
#include "popup/popupmenu.h"
#include "program/programfixture.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QCursor>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;
using hanapot::Conductor;
using hanapot::PopupAction;
using hanapot::PopupCommand;
using hanapot::PopupMenuEntry;
using hanapot::PopupMenuModel;
using hanapot::PopupOpener;
using hanapot::TfrmMain;
using hanapot::UserMessages;
using hanapot::platform::FakeGlobalHotKeys;
using hanapot::test::FakeMessages;
using hanapot::test::Fixture;
using hanapot::test::onModal;

namespace {

// The popup configuration on top of the fixture's data: the items "p&1" and a separator, the
// favourites, the genre 喜, the AA genre "pics" (titles "cat", "gone" without a file and "dir"
// whose file is a folder) and the history h1, h2.
void seedPopup(const Fixture &f)
{
    // The popup sections name the same genre and AA genre as the item sections, and the favourite
    // and history sections set their flags to 1; chosenEntryIsUsed reaches each of these submenus
    // by its caption.
    f.write(u"GenreList.ini"_s, "[FMItem]\r\nCount=0\r\n0=\x8a\xec\r\n"
                                "[AAItem]\r\nCount=0\r\n0=pics\r\n"
                                "[FMPopupMenu]\r\nCount=0\r\n0=\x8a\xec\r\n"
                                "[AAPopupMenu]\r\nCount=0\r\n0=pics\r\n"
                                "[FavPopupMenu]\r\nPmFavorite=1\r\n"
                                "[HisPopupMenu]\r\nPmHistory=1\r\n"_ba);
    // The first line is the item picked as "p&1", whose "&" must reach the clipboard as written;
    // the second is the separator described above.
    f.write(u"Data/Other/ポップアップメニュー.txt"_s,
            "p&1\r\n----- (\x83\x5a\x83\x70\x83\x8c\x81\x5b\x83\x5e) -----\r\n"_ba);
    // The order h1, h2 is what the history checks start from: a new choice is put before h1, and a
    // chosen h2 moves to the top.
    f.write(u"Data/Other/履歴.txt"_s, "h1\r\nh2\r\n"_ba);
    // A folder named like the title's file, so that the title "dir" resolves to something that
    // cannot be read as a text file.
    QDir().mkpath(f.dir.filePath(u"Data/AA/pics/dir.txt"_s));
    // Three titles, of which only "cat" gets a file below; "gone" has none at all.
    f.write(u"Data/AA/pics/pics.lst"_s, "cat\r\ngone\r\ndir\r\n"_ba);
    // Every kind of line break: the picture leaves with CR LF throughout.
    f.write(u"Data/AA/pics/cat.txt"_s, " /\\_/\\\n( o.o )\r\n > ^ <\r"_ba);
}

// The user at the menu: each opening is recorded with the state of the window while the menu is
// up; then the entry named by `pick` is chosen (a top-level caption, then a caption in its
// submenu), or the menu is closed without a choice when `pick` is empty. `whileOpen` runs while
// the next opening is up.
struct ScriptedUser {
    // What the program looked like at one opening, taken before any `whileOpen` step runs.
    struct Opening {
        // The point the program handed to the menu runner, compared with the pointer or with the
        // point given to openPopupMenu.
        QPoint at;
        // The program's FHoldOpen while the menu was up, checked by holdOpenAroundTheMenu.
        bool holdOpen = false;
        // FPopupShowing while the menu was up; the tests expect true here and false once the menu
        // has gone.
        bool popupShowing = false;
        // Stays true when the built menu has no Edit entry at all; otherwise it takes that entry's
        // enabled flag.
        bool editEnabled = true;
    };

    // Installs `run` as the program's menu runner, so every menu the program opens from now on
    // goes through this object; the lambda holds `this`, so the user must not move while the
    // program can still open a menu.
    explicit ScriptedUser(Conductor &program) : m_program(program)
    {
        program.setPopupMenuRunner(
            [this](PopupMenuModel &menu, const QPoint &at) { return run(menu, at); });
    }

    // Records the opening, runs a pending `whileOpen` step while the menu counts as up, and only
    // then makes the scripted choice.
    std::optional<PopupCommand> run(PopupMenuModel &menu, const QPoint &at)
    {
        // The flags are read before the step runs, so a nested request made by the step cannot
        // change what this opening records.
        Opening opening{at, m_program.FHoldOpen, m_program.FPopupShowing, true};
        // If the menu held more than one Edit entry, the last one decides `editEnabled`.
        for (const PopupMenuEntry &entry : menu.entries) {
            if (entry.action == PopupAction::Edit)
                opening.editEnabled = entry.enabled;
        }
        // Appended before the step runs, so an opening made inside the step lands after this one;
        // guardsKeepTheMenuShut counts the openings made during its request from this.
        openings.append(opening);
        // Once: a menu that opened again inside would not ask again.
        if (const std::function<void()> step = std::exchange(whileOpen, nullptr))
            step();
        // The choice is made against the same model the program built, after any step has
        // finished.
        return choose(menu);
    }

    // Walks the top-level entries for the first caption; with one caption that entry is the
    // command, with two its submenu is searched. For {"[AA] pics", "cat"}: the entry captioned
    // "[AA] pics" is found, its submenu filled, and the row captioned "cat" becomes the command
    // with that entry as parent.
    std::optional<PopupCommand> choose(PopupMenuModel &menu) const
    {
        // An empty pick stands for closing the menu without a choice; the program then gets no
        // command.
        if (pick.isEmpty())
            return std::nullopt;
        for (PopupMenuEntry &entry : menu.entries) {
            // An entry that is hidden or disabled is passed over even when its caption matches, so
            // the user can choose only what the menu offers; a later entry with the same caption
            // may still match.
            if (entry.caption != pick.first() || !entry.visible || !entry.enabled)
                continue;
            // A single caption chooses the top-level entry itself, with no parent.
            if (pick.size() == 1)
                return hanapot::popupCommand(entry, nullptr);
            // The submenu is filled only here, before its rows are counted.
            hanapot::fillSubmenu(entry);
            // Rows are searched in order and the first enabled one with the second caption wins;
            // captions past the second in `pick` are not used.
            for (int row = 0; row < hanapot::submenuCount(entry); ++row) {
                const PopupMenuEntry sub = hanapot::submenuEntry(entry, row);
                if (sub.caption == pick.at(1) && sub.enabled)
                    return hanapot::popupCommand(sub, &entry);
            }
        }
        // Joins the path for the warning, e.g. "[AA] pics > cat"; the program then sees a menu
        // closed without a choice, and the test's own checks show the difference.
        qWarning("no entry %s in the menu", qPrintable(pick.join(u" > "_s)));
        return std::nullopt;
    }

    // One record for each time the program ran a menu, in order.
    QList<Opening> openings;
    // One caption for a top-level entry, two for an entry in its submenu, none to close without
    // choosing.
    QStringList pick;
    // Consumed by the next opening only.
    std::function<void()> whileOpen;

private:
    // Held by reference: the program must outlive this user.
    Conductor &m_program;
};

// The window with its hot key registered, as the program sets it up.
struct PopupFixture {
    // The members are built in order f, hotKeys, user, so the program exists before the user
    // installs itself as its menu runner.
    explicit PopupFixture(const QByteArray &settings = {})
        : f(settings, seedPopup), user(*f.program)
    {
        f.data->settings().autoPasteInterval = 0;
        // The window a paste goes back to; chosenEntryIsUsed expects exactly one activation
        // request for 42 when a paste happens.
        f.platform.setPreviousWindow(42);
        // Connected before the keys are handed over, so a press reaches WMHotKey from the start.
        QObject::connect(&hotKeys, &FakeGlobalHotKeys::activated, f.program.get(),
                         &Conductor::WMHotKey);
        // Registers the program's key with the fake; hotKeyIsRegisteredAtCreation shows this is
        // when the one registration is made.
        f.program->setHotKeys(&hotKeys);
    }

    // Presses the hot key and lets the press arrive, as a key event arrives in whatever loop
    // runs.
    void pressHotKey(int id)
    {
        // The press alone is not enough; the event processing after it lets the activation reach
        // WMHotKey.
        hotKeys.press(id);
        QCoreApplication::processEvents();
    }
    // The id the program registered its key under.
    void pressHotKey() { pressHotKey(f.program->FHotKeyId); }

    Fixture f;
    FakeGlobalHotKeys hotKeys;
    ScriptedUser user;
};

} // namespace

// Each slot with a `_data` twin runs once per row given there.
class TestConductorPopup final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hotKeyIsRegisteredAtCreation_data();
    void hotKeyIsRegisteredAtCreation();
    void desktopWithoutHotKeysIsNoFault();
    void otherIdsOpenNothing();
    void guardsKeepTheMenuShut_data();
    void guardsKeepTheMenuShut();
    void holdOpenAroundTheMenu_data();
    void holdOpenAroundTheMenu();
    void chosenEntryIsUsed_data();
    void chosenEntryIsUsed();
    void pasteThatFailsIsNotified_data();
    void pasteThatFailsIsNotified();
    void unreadableAAEntryIsReported_data();
    void unreadableAAEntryIsReported();
    void closingKeepsTheHotKeyAndQuitReleasesIt();
    void quitEntryEndsTheProgram();
    void paletteStaysInFrontUntilTheCopy_data();
    void paletteStaysInFrontUntilTheCopy();
    void popupCommandHandsItsTokenToThePalette();
};

void TestConductorPopup::hotKeyIsRegisteredAtCreation_data()
{
    // The expected registration is {key, modifiers}; `notified` is the expected tray text, empty
    // when nothing is told.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("heldElsewhere");
    QTest::addColumn<quint32>("key");
    QTest::addColumn<quint32>("modifiers");
    QTest::addColumn<QString>("notified");

    QTest::newRow("default Shift+Ctrl+B")
        << QByteArray() << false << 0x42u << (hanapot::MOD_SHIFT | hanapot::MOD_CONTROL)
        << QString();
    QTest::newRow("stored Alt+F12")
        << "[HotKey]\r\nHotKey=Alt+F12\r\n"_ba << false << 0x7Bu << hanapot::MOD_ALT << QString();
    // The key is the default one, but the fake holds it elsewhere before the program registers it.
    QTest::newRow("held by another program")
        << QByteArray() << true << 0x42u << (hanapot::MOD_SHIFT | hanapot::MOD_CONTROL)
        << u"ホットキー「Shift+Ctrl+"
           u"B」を登録できませんでした。\n設定で別のキーを選ぶか、デスクトップの"
           u"キー設定で「hanapot --popup」を割り当ててください。"_s;
    // The user chose to have none: nothing failed.
    QTest::newRow("no hot key") << "[HotKey]\r\nHotKey=\r\n"_ba << false << 0u << 0u << QString();
}

void TestConductorPopup::desktopWithoutHotKeysIsNoFault()
{
    // Wayland: the key is bound in the desktop; the options dialog tells how, not the tray at
    // every start.
    Fixture f({}, seedPopup);
    // A hot key service that gives no keys at all; the program must take that without any notice
    // or box.
    hanapot::platform::NullGlobalHotKeys hotKeys;
    f.program->setHotKeys(&hotKeys);
    QVERIFY(f.notified.isEmpty());
    QVERIFY(f.messages.shown.isEmpty());
}

void TestConductorPopup::hotKeyIsRegisteredAtCreation()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, heldElsewhere);
    QFETCH(quint32, key);
    QFETCH(quint32, modifiers);
    QFETCH(QString, notified);

    Fixture f(settings, seedPopup);
    FakeGlobalHotKeys hotKeys;
    // Held before setHotKeys, so the program's only registration attempt fails.
    if (heldElsewhere)
        hotKeys.holdElsewhere({key, modifiers});
    f.program->setHotKeys(&hotKeys);

    // The id comes from the atom name; the program must use that same id.
    const int id = hanapot::hotKeyAtom(hanapot::HotKeyAtomName);
    QCOMPARE(f.program->FHotKeyId, id);
    // Exactly one attempt in every row, even when it fails and even for the empty key, which is
    // registered as {0, 0}.
    QCOMPARE(hotKeys.registrations,
             (QList<FakeGlobalHotKeys::Registration>{{id, hanapot::HotKeyArgs{key, modifiers}}}));
    // The key is held only when nobody else has it and it is not zero.
    QCOMPARE(hotKeys.registered(id).has_value(), !heldElsewhere && key != 0);
    // A key that could not be had is told in the tray, with no box to answer at the start.
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.notified, hanapot::test::trayWarning(notified));

    // The menu still opens from the mini window.
    ScriptedUser user(*f.program);
    // Without a usable key the mini window still opens the menu, at the point it gives.
    QVERIFY(f.program->openPopupMenu(PopupOpener::MiniWindow, QPoint(5, 6)));
    QCOMPARE(user.openings.size(), 1);
    QCOMPARE(user.openings.at(0).at, QPoint(5, 6));
    QVERIFY(user.openings.at(0).editEnabled);
}

void TestConductorPopup::otherIdsOpenNothing()
{
    PopupFixture p;
    // The pointer is placed so that the opening's point can be compared with it.
    QCursor::setPos(QPoint(120, 45));
    // Neither the next id nor 0 is the program's id, so neither may open a menu.
    p.pressHotKey(p.f.program->FHotKeyId + 1);
    p.pressHotKey(0);
    QVERIFY(p.user.openings.isEmpty());

    p.pressHotKey();
    QCOMPARE(p.user.openings.size(), 1);
    // At the pointer, whatever has the focus.
    QCOMPARE(p.user.openings.at(0).at, QCursor::pos());
    // True only while the menu is up; it is back to false once the press has been handled.
    QVERIFY(p.user.openings.at(0).popupShowing);
    QVERIFY(!p.f.program->FPopupShowing);
}

void TestConductorPopup::guardsKeepTheMenuShut_data()
{
    // `during` names what is up when the menu is asked for; only a message box lets a second
    // request open the menu.
    QTest::addColumn<QString>("during");
    QTest::addColumn<bool>("byCommand"); // hanapot --popup instead of the key
    QTest::addColumn<bool>("opens");

    QTest::newRow("the menu itself") << u"menu"_s << false << false;
    QTest::newRow("the menu itself, command") << u"menu"_s << true << false;
    QTest::newRow("new-item dialog") << u"add"_s << false << false;
    QTest::newRow("new-item dialog, command") << u"add"_s << true << false;
    QTest::newRow("edit dialog") << u"edit"_s << false << false;
    QTest::newRow("AA add dialog") << u"aa add"_s << false << false;
    QTest::newRow("AA edit dialog") << u"aa edit"_s << false << false;
    QTest::newRow("AA preview") << u"aa preview"_s << false << false;
    QTest::newRow("AA preview, command") << u"aa preview"_s << true << false;
    QTest::newRow("paste on its way") << u"paste"_s << false << false;
    QTest::newRow("paste on its way, command") << u"paste"_s << true << false;
    QTest::newRow("message box") << u"box"_s << false << true;
    QTest::newRow("message box, command") << u"box"_s << true << true;
}

// Sets up one of the states, makes one request while it is up, and counts the openings made by
// that request alone.
void TestConductorPopup::guardsKeepTheMenuShut()
{
    QFETCH(QString, during);
    QFETCH(bool, byCommand);
    QFETCH(bool, opens);

    PopupFixture p;
    TfrmMain &w = *p.f.window;
    Conductor &program = *p.f.program;
    // -1 means the request was never made; the check after the branches tells a setup that missed
    // its moment from a guard that worked.
    qsizetype openingsBefore = -1;
    qsizetype openingsAfter = -1;
    // The user asks for the menu while `during` is up.
    auto ask = [&] {
        openingsBefore = p.user.openings.size();
        if (byCommand)
            program.popupCommand();
        else
            p.pressHotKey();
        openingsAfter = p.user.openings.size();
    };
    // Asks, then closes the dialog so that its modal loop ends and the test goes on.
    auto askIn = [&](QDialog &dialog) {
        ask();
        dialog.reject();
    };

    if (during == u"menu"_s) {
        // The request is made while the first menu is up; that menu is recorded before the
        // request, so only a nested opening would count.
        p.user.whileOpen = ask;
        p.pressHotKey();
    } else if (during == u"add"_s) {
        p.f.showTab(TfrmMain::tsKaomoji);
        onModal<hanapot::TfrmAdd>(askIn);
        w.mnuAdd->trigger();
    } else if (during == u"edit"_s) {
        p.f.showTab(TfrmMain::tsKaomoji);
        p.f.data->kaomoji().setSelectedIndex(0);
        onModal<hanapot::TfrmEdit>(askIn);
        w.mnuEdit->trigger();
    } else if (during == u"aa add"_s || during == u"aa edit"_s) {
        p.f.showTab(TfrmMain::tsAA);
        p.f.data->aaTitles().setSelectedIndex(0);
        onModal<hanapot::TfrmAAAdd>(askIn);
        (during == u"aa add"_s ? w.mnuAAAdd : w.mnuAAEdit)->trigger();
    } else if (during == u"aa preview"_s) {
        p.f.showTab(TfrmMain::tsAA);
        p.f.data->aaTitles().setSelectedIndex(0);
        onModal<hanapot::TfrmAAPreview>(askIn);
        w.sbAAPreview->click();
    } else if (during == u"paste"_s) {
        // While the paste hands the focus back; its keys are still to come.
        p.f.showTab(TfrmMain::tsKaomoji);
        p.f.data->kaomoji().setSelectedIndex(0);
        // Asks at the first activation of the paste, before its keys are sent; the `openingsBefore
        // < 0` test makes it ask only once.
        p.f.platform.setObserver([&](const QString &entry) {
            if (entry.startsWith(u"activate"_s) && openingsBefore < 0)
                ask();
        });
        w.sbAutoPaste2->click();
        // Keys were still sent after the request, so the request did not stop the paste.
        QVERIFY(!p.f.platform.sentStrokes().isEmpty());
        // The observer holds references to locals of this test, so it is dropped here.
        p.f.platform.setObserver(nullptr);
    } else if (during == u"box"_s) {
        // The delete question, answered No.
        p.f.showTab(TfrmMain::tsKaomoji);
        p.f.data->kaomoji().setSelectedIndex(0);
        // No, so that nothing is deleted and only the box itself is in the way.
        p.f.messages.setNextAnswer(UserMessages::Answer::No);
        // The request is made while the question is on screen.
        p.f.messages.whileShown = [&](const FakeMessages::Shown &) { ask(); };
        w.sbDelete2->click();
        QCOMPARE(p.f.messages.shown.size(), 1);
    }
    QVERIFY2(openingsBefore >= 0, "the request was never made");
    // A box lets the menu open, so the count rises by one there and by none in every other row.
    QCOMPARE(openingsAfter - openingsBefore, opens ? 1 : 0);
    QVERIFY(!program.FPopupShowing);

    // Once it has closed, the menu opens again.
    const qsizetype before = p.user.openings.size();
    // The guard ends with what set it: a press now opens a menu in every row.
    p.pressHotKey();
    QCOMPARE(p.user.openings.size(), before + 1);
}

void TestConductorPopup::holdOpenAroundTheMenu_data()
{
    QTest::addColumn<PopupOpener>("opener");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("whileShown");
    QTest::addColumn<bool>("after");

    // FHoldOpen is false before, true while the hot key's menu is up and false after.
    QTest::newRow("hot key") << PopupOpener::HotKey << false << true << false;
    // Over a box that holds the window open: the box still does once the menu has gone.
    QTest::newRow("hot key over a box") << PopupOpener::HotKey << true << true << true;
    // The mini window's menu does not set FHoldOpen; over a box, the box's true is kept
    // throughout.
    QTest::newRow("mini window") << PopupOpener::MiniWindow << false << false << false;
    QTest::newRow("mini window over a box") << PopupOpener::MiniWindow << true << true << true;
}

void TestConductorPopup::holdOpenAroundTheMenu()
{
    QFETCH(PopupOpener, opener);
    QFETCH(bool, before);
    QFETCH(bool, whileShown);
    QFETCH(bool, after);

    PopupFixture p;
    // Stands in for a box that holds the window open when the menu is asked for.
    p.f.program->FHoldOpen = before;
    if (opener == PopupOpener::HotKey)
        p.pressHotKey();
    else
        QVERIFY(p.f.program->openPopupMenu(opener, QPoint(1, 1)));
    QCOMPARE(p.user.openings.size(), 1);
    QCOMPARE(p.user.openings.at(0).holdOpen, whileShown);
    QVERIFY(p.user.openings.at(0).popupShowing);
    QCOMPARE(p.f.program->FHoldOpen, after);
    QVERIFY(!p.f.program->FPopupShowing);
}

void TestConductorPopup::chosenEntryIsUsed_data()
{
    QTest::addColumn<QStringList>("pick");
    QTest::addColumn<bool>("autoPaste");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("history");

    const QStringList unchanged{u"h1"_s, u"h2"_s};
    // Each choice writes its text to the clipboard and is put at the top of the history.
    QTest::newRow("item, \"&\" kept")
        << QStringList{u"p&1"_s} << true << u"p&1"_s << QStringList{u"p&1"_s, u"h1"_s, u"h2"_s};
    QTest::newRow("favourite") << QStringList{u"お気に入り"_s, u"f2"_s} << true << u"f2"_s
                               << QStringList{u"f2"_s, u"h1"_s, u"h2"_s};
    QTest::newRow("kaomoji of a genre, auto-paste off")
        << QStringList{u"喜"_s, u"k3"_s} << false << u"k3"_s
        << QStringList{u"k3"_s, u"h1"_s, u"h2"_s};
    QTest::newRow("history entry moves to the top")
        << QStringList{u"履歴"_s, u"h2"_s} << true << u"h2"_s << QStringList{u"h2"_s, u"h1"_s};
    // The file's breaks LF, CR LF and a final lone CR all become CR LF, so the picture ends with a
    // CR LF; AA titles do not enter the history.
    QTest::newRow("AA title: the whole picture, no history")
        << QStringList{u"[AA] pics"_s, u"cat"_s} << true << u" /\\_/\\\r\n( o.o )\r\n > ^ <\r\n"_s
        << unchanged;
    QTest::newRow("AA title, auto-paste off")
        << QStringList{u"[AA] pics"_s, u"cat"_s} << false << u" /\\_/\\\r\n( o.o )\r\n > ^ <\r\n"_s
        << unchanged;
    // Nothing is copied, pasted or added to the history.
    QTest::newRow("closed without a choice") << QStringList() << true << QString() << unchanged;
}

void TestConductorPopup::chosenEntryIsUsed()
{
    QFETCH(QStringList, pick);
    QFETCH(bool, autoPaste);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, history);

    PopupFixture p;
    p.f.data->settings().autoPasteAutoPaste = autoPaste;
    p.user.pick = pick;
    p.pressHotKey();
    QCOMPARE(p.user.openings.size(), 1);

    QCOMPARE(p.f.platform.clipboardText(), clipboard);
    // One clipboard write for a choice, none when the menu is closed without one.
    QCOMPARE(p.f.platform.clipboardWrites(), clipboard.isEmpty() ? 0 : 1);
    QCOMPARE(p.f.data->history().items(), history);
    // A paste needs auto-paste on and a choice; only then is window 42 asked to activate and keys
    // sent.
    const bool pasted = autoPaste && !clipboard.isEmpty();
    QCOMPARE(p.f.platform.activationRequests(), pasted ? QList<hanapot::platform::NativeWindow>{42}
                                                       : QList<hanapot::platform::NativeWindow>{});
    QCOMPARE(p.f.platform.sentStrokes().isEmpty(), !pasted);
    QVERIFY(p.f.messages.shown.isEmpty());
}

void TestConductorPopup::pasteThatFailsIsNotified_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("fromMainWindow");
    QTest::addColumn<QString>("notified");

    // Added to each failure after the text was copied, since the text is still on the clipboard.
    const QString kept = u"\nテキストはクリップボードにあります。"_s;
    QTest::newRow("pasted") << QString() << false << QString();
    QTest::newRow("auto-paste off") << u"off"_s << false << QString();
    QTest::newRow("no window to paste into")
        << u"no target"_s << false << u"貼り付け先のウィンドウが見つかりませんでした。"_s + kept;
    QTest::newRow("no window, from the main window")
        << u"no target"_s << true << u"貼り付け先のウィンドウが見つかりませんでした。"_s + kept;
    QTest::newRow("window not activated")
        << u"activation"_s << false
        << u"貼り付け先のウィンドウに切り替えられませんでした。"_s + kept;
    QTest::newRow("focus moved on")
        << u"focus"_s << false
        << u"貼り付けの途中で別のウィンドウに切り替わったため、貼り付けを中止しました。"_s + kept;
    QTest::newRow("keys not sent")
        << u"keys"_s << false << u"貼り付けのキーを送れませんでした。"_s + kept;
    // Not a fault of the paste: the desktop lets no program send keys (or the user said no).
    QTest::newRow("no way to send keys")
        << u"no keys"_s << false
        << u"クリップボードにコピーしました。Ctrl+V で貼り付けてください。"_s;
    QTest::newRow("no way to send keys, from the main window")
        << u"no keys"_s << true
        << u"クリップボードにコピーしました。Ctrl+V で貼り付けてください。"_s;
}

void TestConductorPopup::pasteThatFailsIsNotified()
{
    QFETCH(QString, failure);
    QFETCH(bool, fromMainWindow);
    QFETCH(QString, notified);

    PopupFixture p;
    auto &platform = p.f.platform;
    // Each value breaks one step of the paste in the fake; an empty value leaves the paste to
    // succeed.
    if (failure == u"off"_s)
        p.f.data->settings().autoPasteAutoPaste = false;
    else if (failure == u"no target"_s)
        platform.setPreviousWindow(std::nullopt);
    else if (failure == u"activation"_s)
        platform.setActivationSucceeds(false);
    else if (failure == u"keys"_s)
        platform.setKeysSucceed(false);
    else if (failure == u"no keys"_s)
        platform.setKeyAvailability(hanapot::platform::FakePastePlatform::KeyAvailability::None);
    else if (failure == u"focus"_s)
        platform.setObserver([&platform](const QString &entry) {
            // At the activation the focus moves to window 7, not the 42 the paste went back to, so
            // the paste stops before its keys.
            if (entry.startsWith(u"activate"_s))
                platform.setFocusWindow(7);
        });
    if (fromMainWindow) {
        // Favourite 1 on the main window gives the same text as the popup's "f2", so both paths
        // end with "f2" on the clipboard.
        p.f.showTab(TfrmMain::tsFavorite);
        p.f.data->favorites().setSelectedIndex(1);
        p.f.window->sbAutoPaste1->click();
    } else {
        p.user.pick = QStringList{u"お気に入り"_s, u"f2"_s};
        p.pressHotKey();
    }
    // The observer holds the platform by reference and is dropped before the checks.
    platform.setObserver(nullptr);

    QCOMPARE(platform.clipboardText(), u"f2"_s);
    // No way to send keys gives an information notice; every other row goes through trayWarning,
    // where an empty text stands for no notice.
    if (failure == u"no keys"_s)
        QCOMPARE(p.f.notified, (QList<hanapot::test::RecordedNotifications::Notified>{
                                   {hanapot::Notifications::Kind::Information, notified}}));
    else
        QCOMPARE(p.f.notified, hanapot::test::trayWarning(notified));
    // A failed paste is told in the tray and never with a box.
    QVERIFY(p.f.messages.shown.isEmpty());
}

void TestConductorPopup::unreadableAAEntryIsReported_data()
{
    QTest::addColumn<QString>("title");

    QTest::newRow("file missing") << u"gone"_s;
    QTest::newRow("a folder in its place") << u"dir"_s;
}

void TestConductorPopup::unreadableAAEntryIsReported()
{
    QFETCH(QString, title);

    PopupFixture p;
    // A clipboard text to show that a failed AA choice leaves the clipboard as it was.
    p.f.platform.setClipboardText(u"the user's"_s);
    p.user.pick = QStringList{u"[AA] pics"_s, title};
    bool heldOpen = false;
    // Records whether the window was held open while the error box was shown.
    p.f.messages.whileShown = [&](const FakeMessages::Shown &) {
        heldOpen = p.f.program->FHoldOpen;
    };
    p.pressHotKey();

    QCOMPARE(p.f.messages.shown.size(), 1);
    const FakeMessages::Shown &box = p.f.messages.shown.at(0);
    QCOMPARE(box.icon, UserMessages::Icon::Error);
    QCOMPARE(box.caption, u"Hanapot"_s);
    // The box names the file the title would be read from, under the AA folder and the genre's
    // folder.
    QCOMPARE(box.text, p.f.data->paths().AADir + u"pics/"_s + title + u".txt を開けません."_s);
    QVERIFY(heldOpen);
    // The hold ends with the box.
    QVERIFY(!p.f.program->FHoldOpen);
    // Nothing was copied, activated or added to the history.
    QCOMPARE(p.f.platform.clipboardText(), u"the user's"_s);
    QCOMPARE(p.f.platform.clipboardWrites(), 0);
    QVERIFY(p.f.platform.activationRequests().isEmpty());
    QCOMPARE(p.f.data->history().items(), (QStringList{u"h1"_s, u"h2"_s}));
}

// The program stays resident when its window is closed: the hot key is the way back to it.
void TestConductorPopup::closingKeepsTheHotKeyAndQuitReleasesIt()
{
    // CloseMinimize=0 makes the close button close the window rather than minimise it.
    PopupFixture p("[Window]\r\nCloseMinimize=0\r\n"_ba);
    TfrmMain &w = *p.f.window;
    Conductor &program = *p.f.program;
    const int id = program.FHotKeyId;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Something for the close query to save.
    w.AddToHistory(u"used"_s);
    w.close();
    QVERIFY(!w.isVisible());
    // The history was saved at the close, with "used" put before h1 and h2.
    QCOMPARE(p.f.read(u"Data/Other/履歴.txt"_s), "used\r\nh1\r\nh2\r\n"_ba);
    // Closing keeps the key registered and releases nothing.
    QVERIFY(p.hotKeys.registered(id));
    QVERIFY(p.hotKeys.releases.isEmpty());
    p.pressHotKey();
    QCOMPARE(p.user.openings.size(), 1);

    // Quitting ends asynchronously; the spy waits for quitFinished.
    QSignalSpy quit(&program, &Conductor::quitFinished);
    program.sbQuit1Click();
    // Up to 20 seconds for the quit to finish.
    QVERIFY(quit.wait(20000));
    QVERIFY(!p.hotKeys.registered(id));
    // The key is released exactly once, under the program's id.
    QCOMPARE(p.hotKeys.releases, QList<int>{id});
}

void TestConductorPopup::quitEntryEndsTheProgram()
{
    PopupFixture p;
    Conductor &program = *p.f.program;
    QSignalSpy quit(&program, &Conductor::quitFinished);
    // A top-level caption alone, so the quit entry is the command.
    p.user.pick = QStringList{hanapot::popupQuitCaption()};
    p.pressHotKey();
    QVERIFY(quit.wait(20000));
    QCOMPARE(p.hotKeys.releases, QList<int>{program.FHotKeyId});
    // Quitting copies nothing.
    QCOMPARE(p.f.platform.clipboardWrites(), 0);
}

void TestConductorPopup::paletteStaysInFrontUntilTheCopy_data()
{
    // `switchedOnBy` is a NAME=value environment setting that makes the program show its own
    // palette window.
    QTest::addColumn<QByteArray>("switchedOnBy");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("clipboard");

    // The keys as Qt key names separated by spaces; Down then Return chooses "p&1", Escape closes
    // the palette with no choice.
    QTest::newRow("an item") << "HANAPOT_POPUP_PALETTE=1"_ba << u"Down Return"_s << u"p&1"_s;
    QTest::newRow("closed without a choice")
        << "HANAPOT_POPUP_PALETTE=1"_ba << u"Escape"_s << QString();
    // An X11 menu under XWayland would leave the keys with the Wayland window behind it.
    QTest::newRow("under XWayland")
        << "HANAPOT_SESSION=xwayland"_ba << u"Down Return"_s << u"p&1"_s;
}

// The menu as the program's own window: the chosen item is copied while the window is still in
// front, and the window is gone once the command has run.
void TestConductorPopup::paletteStaysInFrontUntilTheCopy()
{
    QFETCH(QByteArray, switchedOnBy);
    QFETCH(QString, keys);
    QFETCH(QString, clipboard);

    // Sets the variable from the text before the first "=" to the text after it, e.g.
    // "HANAPOT_SESSION=xwayland" sets HANAPOT_SESSION to "xwayland", and unsets it on leaving;
    // declared before the fixture so it stays set for the fixture's whole life.
    struct PaletteOn {
        explicit PaletteOn(const QByteArray &assignment)
            : variable(assignment.left(assignment.indexOf('=')))
        {
            qputenv(variable.constData(), assignment.mid(assignment.indexOf('=') + 1));
        }
        ~PaletteOn() { qunsetenv(variable.constData()); }
        QByteArray variable;
    } paletteOn(switchedOnBy);
    PopupFixture p;
    Conductor &program = *p.f.program;
    // An empty runner drops the scripted user, so the program opens its own palette.
    program.setPopupMenuRunner({});
    std::optional<bool> inFrontAtCopy;
    // Records whether the palette was visible at the clipboard write; it stays empty when nothing
    // is copied.
    p.f.platform.setObserver([&](const QString &entry) {
        if (entry.startsWith(u"clipboard"_s))
            inFrontAtCopy = program.popupPalette() && program.popupPalette()->isVisible();
    });
    bool pressed = false;
    // Queued: openPopupMenu must return only after this has run, so it is served by an event loop
    // inside that call.
    QMetaObject::invokeMethod(
        this,
        [&] {
            // Waits up to 20 seconds for the palette to be the active window; on a timeout no key
            // is sent and `pressed` stays false.
            if (!QTest::qWaitFor(
                    [&] {
                        return program.popupPalette() && program.popupPalette()->isActiveWindow();
                    },
                    20000))
                return;
            // Each name is turned into its key and sent to the palette's window, e.g. "Down" then
            // "Return".
            for (const QString &key : keys.split(u' '))
                QTest::keyClick(program.popupPalette()->windowHandle(),
                                QKeySequence::fromString(key)[0].key());
            pressed = true;
        },
        Qt::QueuedConnection);
    QVERIFY(program.openPopupMenu(PopupOpener::HotKey, QPoint(30, 40)));
    QVERIFY(pressed);
    QCOMPARE(p.f.platform.clipboardText(), clipboard);
    // The palette was still visible at the copy, and no copy happened when the palette was closed
    // without a choice.
    QCOMPARE(inFrontAtCopy, clipboard.isEmpty() ? std::nullopt : std::optional(true));
    // The palette is kept after the command, only hidden.
    QVERIFY(program.popupPalette() != nullptr);
    QVERIFY(program.popupPalette()->isHidden());
    QVERIFY(!program.FPopupShowing);
}

// `hanapot --popup` started by a desktop shortcut brings the desktop's activation token: the
// palette asks for the focus with it (Qt's Wayland plug-in reads it from the environment), and it
// is not left behind for later windows.
void TestConductorPopup::popupCommandHandsItsTokenToThePalette()
{
    // Turns the palette on for this test; the guard unsets the variable however the test ends.
    qputenv("HANAPOT_POPUP_PALETTE", "1");
    const auto paletteOff = qScopeGuard([] { qunsetenv("HANAPOT_POPUP_PALETTE"); });
    // No token is set beforehand, so a token seen while the palette is up came from the command.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    PopupFixture p;
    Conductor &program = *p.f.program;
    program.setPopupMenuRunner({});
    std::optional<QByteArray> tokenWhileShown;
    // Queued, so it runs in the event loop runCommand serves while the palette is up; Escape
    // closes the palette without a choice.
    QMetaObject::invokeMethod(
        this,
        [&] {
            if (!QTest::qWaitFor(
                    [&] { return program.popupPalette() && program.popupPalette()->isVisible(); },
                    20000))
                return;
            // qgetenv gives an empty array when the variable is not set, so the optional alone
            // does not show that it was set.
            tokenWhileShown = qgetenv("XDG_ACTIVATION_TOKEN");
            QTest::keyClick(program.popupPalette()->windowHandle(), Qt::Key_Escape);
        },
        Qt::QueuedConnection);
    // The token after "token=" in the command is expected in XDG_ACTIVATION_TOKEN while the
    // palette is shown.
    program.runCommand(u"popup token=desktop-token_1"_s);
    QCOMPARE(tokenWhileShown, std::optional<QByteArray>("desktop-token_1"));
    // The token is gone once the palette has closed, so later windows do not see it.
    QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
}

QTEST_MAIN(TestConductorPopup)
#include "tst_conductorpopup.moc"
