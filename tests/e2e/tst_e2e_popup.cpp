// The popup menu through the real program: the user writes in an editor, asks for the menu (the
// hot key, or `hanapot --popup` from a desktop shortcut), it opens at the pointer, the keys pick
// an entry, and the entry arrives in the editor. The menu stays shut while an editing dialog is
// open.

#include "e2e/e2esupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

// The second kaomoji of the genre: characters that code page 932 lacks (the files are UTF-8),
// and an "&" that must stay what it is.
const QString Kaomoji = u"(づ｡◕‿‿◕｡)づ &"_s;
// The AA entry "cat", as the editor holds it once pasted (the editor keeps LF).
const QString Picture = u"  ∧＿∧\n （´・ω・）\n"_s;

// Where the pointer is when the menu is asked for: the menu's top-left corner goes there.
const QPoint PointerAt(300, 200);

// NumLock switched on for as long as the object lives, as it is on many keyboards.
class NumLockOn final {
public:
    NumLockOn()
    {
        if (!isOn())
            m_switched = pressKeys(u"Num_Lock"_s);
    }
    NumLockOn(const NumLockOn &) = delete;
    NumLockOn &operator=(const NumLockOn &) = delete;
    ~NumLockOn()
    {
        if (m_switched)
            pressKeys(u"Num_Lock"_s);
    }
    static bool isOn()
    {
        QProcess xset;
        xset.start(u"xset"_s, {u"q"_s});
        xset.waitForFinished(10000);
        return QString::fromLatin1(xset.readAllStandardOutput())
            .contains(QRegularExpression(u"Num Lock:\\s+on"_s));
    }

private:
    bool m_switched = false;
};

// Hanapot in a portable folder whose popup menu offers the kaomoji genre "kao" and the AA genre
// "pics", with auto-paste by Ctrl+V; the top level is therefore: kao, [AA] pics, the edit entry
// and the quit entry. With `palette` the menu is the program's own window, as on Wayland.
class PopupScene final {
public:
    explicit PopupScene(bool minimized = true, bool ownWindow = false)
        : install(PortableInstall::Seed::Empty), palette(ownWindow)
    {
        if (ownWindow)
            env.set(u"HANAPOT_POPUP_PALETTE"_s, u"1"_s);
        for (const QString &file :
             {u"お気に入り.txt"_s, u"履歴.txt"_s, u"ポップアップメニュー.txt"_s})
            install.writeFile(u"Data/Other/"_s + file, {});
        install.writeFile(u"GenreList.ini"_s, "[FMItem]\r\nCount=0\r\n0=kao\r\n"
                                              "[AAItem]\r\nCount=0\r\n0=pics\r\n"
                                              "[FMPopupMenu]\r\nCount=0\r\n0=kao\r\n"
                                              "[AAPopupMenu]\r\nCount=0\r\n0=pics\r\n"_ba);
        install.writeFile(u"Data/FaceMark/kao.txt"_s,
                          (u"(^_^)\r\n"_s + Kaomoji + u"\r\n"_s).toUtf8());
        install.writeFile(u"Data/AA/pics/pics.lst"_s, "cat\r\n"_ba);
        // Lone LF breaks: the picture leaves with CR LF all the same.
        install.writeFile(u"Data/AA/pics/cat.txt"_s, Picture.toUtf8());
        install.writeFile(u"hanapot.ini"_s, "[Window]\r\nMinimize="_ba + (minimized ? "1" : "0") +
                                                "\r\n[Other]\r\nTabIndex=1\r\n"
                                                "[AutoPaste]\r\nAutoPaste=1\r\nPasteKey=0\r\n"_ba);
        history = install.readFile(u"Data/Other/履歴.txt"_s);
        hanapot = std::make_unique<HanapotProcess>(install, env);
        editor = std::make_unique<HanapotProcess>(QString::fromUtf8(HANAPOT_E2E_PROBE), env);
    }

    // Starts the program and waits for its tray icon; then the user writes in the editor.
    void start()
    {
        QVERIFY(install.isValid());
        QVERIFY(env.isValid());
        QVERIFY(hanapot->start());
        QVERIFY(waitFor([this] { return trayIconOfPid(hanapot->pid()); }, 20000));
        QVERIFY(editor->start(
            {u"--window"_s, u"editor"_s, u"--multiline"_s, u"--record"_s, typedFile()}));
        editorWindow = waitForWindow(editor->pid(), u"editor"_s);
        QVERIFY(editorWindow);
        QVERIFY(activateWindow(*editorWindow));
        QVERIFY(movePointer(PointerAt));
    }

    // `hanapot --popup`, run to its end; its exit code.
    int popupCommand(const QStringList &args = {u"--popup"_s})
    {
        HanapotProcess command(install, env);
        if (!command.start(args) || !command.waitForExit(20000) ||
            command.exitStatus() != QProcess::NormalExit)
            return -1;
        lastStderr = command.standardError();
        return command.exitCode();
    }

    // The menu opened by `open` is at the pointer; `keys` choose in it.
    void openAndChoose(const std::function<void()> &open, const QString &keys)
    {
        open();
        if (QTest::currentTestFailed())
            return;
        const auto menu =
            palette ? waitForWindow(hanapot->pid(), u"Hanapot ポップアップメニュー"_s, 20000)
                    : waitForPopupMenu(hanapot->pid());
        QVERIFY2(menu, "no menu opened");
        QCOMPARE(geometry(*menu).topLeft(), PointerAt);
        // The window takes the keyboard from the editor.
        if (palette)
            QVERIFY(waitFor([&] { return activeWindow() == menu; }, 20000));
        QVERIFY(pressKeys(keys));
        QVERIFY(waitFor([&] { return !isViewable(*menu); }, 20000));
    }

    QString typed() const
    {
        QFile file(typedFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool waitForTyped(const QString &text) const
    {
        return waitFor([&] { return typed() == text; }, 20000);
    }

    // `hanapot --quit`: the program saves and ends.
    void quit()
    {
        QCOMPARE(popupCommand({u"--quit"_s}), 0);
        QVERIFY(hanapot->waitForExit(20000));
    }

    QString typedFile() const { return env.homeDir() + u"/editor.txt"_s; }

    PortableInstall install;
    bool palette;
    IsolatedEnvironment env;
    QByteArray history;
    std::unique_ptr<HanapotProcess> hanapot;
    std::unique_ptr<HanapotProcess> editor;
    std::optional<WId> editorWindow;
    QByteArray lastStderr;
};

// The second kaomoji of the genre: down to "kao", into its submenu, down to the second entry.
const QString ChooseKaomoji = u"Down Right Down Return"_s;
// The AA title: down to "[AA] pics", into its submenu, the first entry.
const QString ChoosePicture = u"Down Down Right Return"_s;

} // namespace

class TestE2ePopup final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void popupCommandPastesAKaomoji();
    void popupCommandPastesAPicture();
    void highlightedPictureShowsBesideTheMenu();
    void popupCommandDoesNothingWhileTheAddDialogIsOpen();
    void popupCommandWithoutARunningCopy();
    void searchCommandPastesIntoTheFocusedWindow();
    // These need the X11 hot-key backend.
    void hotKeyPastesAKaomoji_data();
    void hotKeyPastesAKaomoji();
    void hotKeyDoesNothingWhileTheAddDialogIsOpen();

private:
    void pastesAKaomoji(const std::function<void(PopupScene &)> &open, bool palette = false);
    void nothingWhileTheAddDialogIsOpen(const std::function<void(PopupScene &)> &open);
};

void TestE2ePopup::initTestCase()
{
    QStringList missing = missingPrerequisites();
    if (QStandardPaths::findExecutable(u"xset"_s).isEmpty())
        missing << u"xset"_s;
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

// The kaomoji reaches the editor and the top of the history.
void TestE2ePopup::pastesAKaomoji(const std::function<void(PopupScene &)> &open, bool palette)
{
    PopupScene scene(/*minimized=*/true, palette);
    scene.start();
    if (QTest::currentTestFailed())
        return;
    scene.openAndChoose([&] { open(scene); }, ChooseKaomoji);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(scene.waitForTyped(Kaomoji), qPrintable(scene.typed()));
    QCOMPARE(activeWindow(), scene.editorWindow);
    scene.quit();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(scene.install.readFile(u"Data/Other/履歴.txt"_s)
                .startsWith((Kaomoji + u"\r\n"_s).toUtf8()));
}

void TestE2ePopup::popupCommandPastesAKaomoji()
{
    pastesAKaomoji([](PopupScene &scene) { QCOMPARE(scene.popupCommand(), 0); });
}

void TestE2ePopup::searchCommandPastesIntoTheFocusedWindow()
{
    PopupScene scene;
    scene.start();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(scene.popupCommand({u"--search"_s}), 0);
    // The search window opens at the pointer and takes the keyboard at once.
    const auto search = waitForWindow(scene.hanapot->pid(), u"Hanapot 検索"_s, 20000);
    QVERIFY2(search, "no search window opened");
    QVERIFY(waitFor([&] { return activeWindow() == search; }, 20000));
    // Its frame's corner is at the pointer; the window itself lies just within the frame.
    const QRect placed = geometry(*search);
    QVERIFY2(QRect(PointerAt, QSize(40, 40)).contains(placed.topLeft()),
             qPrintable(u"%1,%2"_s.arg(placed.x()).arg(placed.y())));
    // A piece of the second kaomoji only.
    QVERIFY(typeText(u" &"_s));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY2(
        scene.waitForTyped(Kaomoji),
        qPrintable(scene.typed() + u" / "_s + QString::fromUtf8(scene.hanapot->standardError())));
    QCOMPARE(activeWindow(), scene.editorWindow);
    QVERIFY(!isViewable(*search));
    scene.quit();
}

void TestE2ePopup::popupCommandPastesAPicture()
{
    PopupScene scene;
    scene.start();
    if (QTest::currentTestFailed())
        return;
    scene.openAndChoose([&] { QCOMPARE(scene.popupCommand(), 0); }, ChoosePicture);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(scene.waitForTyped(Picture), qPrintable(scene.typed()));
    scene.quit();
    if (QTest::currentTestFailed())
        return;
    // Pictures never go into the history.
    QCOMPARE(scene.install.readFile(u"Data/Other/履歴.txt"_s), scene.history);
}

// While the new-item dialog is open the request is dropped, not kept for later; the keyboard
// stays with the dialog.
void TestE2ePopup::nothingWhileTheAddDialogIsOpen(const std::function<void(PopupScene &)> &open)
{
    PopupScene scene(/*minimized=*/false);
    scene.start();
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = scene.hanapot->pid();
    const auto window = waitForWindow(pid, u"Hanapot"_s);
    QVERIFY(window);
    QVERIFY(activateWindow(*window));
    QVERIFY(pressKeys(u"Menu"_s));
    QVERIFY(waitForPopupMenu(pid));
    QVERIFY(pressKeys(u"n"_s));
    const auto dialog = waitForWindow(pid, u"アイテムの新規登録"_s, 20000);
    QVERIFY2(dialog, "the new-item dialog did not open");
    QVERIFY(waitFor([&] { return !findPopupMenu(pid); }, 20000));
    QVERIFY(movePointer(PointerAt));

    open(scene);
    if (QTest::currentTestFailed())
        return;
    // Nothing can say that a request was dropped; a menu that opens does so within moments.
    QVERIFY(!waitForPopupMenu(pid, 2000));
    // The dialog still has the keyboard: what is typed is registered.
    QVERIFY(typeText(u"x"_s));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(waitFor([&] { return !isViewable(*dialog); }, 20000));
    QVERIFY(waitFor(
        [&] { return scene.install.readFile(u"Data/FaceMark/kao.txt"_s).contains("x\r\n"); },
        20000));
    QVERIFY(!waitForPopupMenu(pid, 2000));

    // With the dialog gone the menu opens again; Escape closes it.
    scene.openAndChoose([&] { open(scene); }, u"Escape"_s);
    if (QTest::currentTestFailed())
        return;
    scene.quit();
}

// Highlighting the AA title in the menu maps a window of the picture beside the menu, which takes
// neither the keyboard nor the menu's place; it goes with the highlight.
void TestE2ePopup::highlightedPictureShowsBesideTheMenu()
{
    PopupScene scene;
    scene.start();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(scene.popupCommand(), 0);
    const auto menu = waitForPopupMenu(scene.hanapot->pid());
    QVERIFY2(menu, "no menu opened");
    auto preview = [&] {
        std::optional<WId> found;
        for (const WId window : windowsOfPid(scene.hanapot->pid())) {
            if (windowType(window) == u"_NET_WM_WINDOW_TYPE_TOOLTIP"_s &&
                windowTitle(window) == u"cat"_s)
                found = window;
        }
        return found;
    };
    QVERIFY(!preview());
    QVERIFY(pressKeys(u"Down Down Right"_s));
    QVERIFY(waitFor([&] { return preview().has_value(); }, 20000));
    const QRect picture = geometry(*preview());
    QVERIFY2(!picture.intersects(geometry(*menu)),
             qPrintable(u"%1,%2"_s.arg(picture.x()).arg(picture.y())));
    // The menu keeps the keyboard: Left closes the submenu, and the picture goes with its row.
    QVERIFY(pressKeys(u"Left"_s));
    QVERIFY(waitFor([&] { return !preview().has_value(); }, 20000));
    QVERIFY(isViewable(*menu));
    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([&] { return !isViewable(*menu); }, 20000));
    QCOMPARE(scene.typed(), QString());
    scene.quit();
}

void TestE2ePopup::popupCommandDoesNothingWhileTheAddDialogIsOpen()
{
    nothingWhileTheAddDialogIsOpen([](PopupScene &scene) { QCOMPARE(scene.popupCommand(), 0); });
}

void TestE2ePopup::popupCommandWithoutARunningCopy()
{
    PopupScene scene;
    QVERIFY(scene.install.isValid());
    const auto before = scene.install.snapshot();
    // It ends by itself: it started no copy of the program.
    QCOMPARE(scene.popupCommand(), 1);
    QCOMPARE(scene.lastStderr, "Hanapot is not running.\n"_ba);
    QCOMPARE(scene.install.snapshot(), before);
}

void TestE2ePopup::hotKeyPastesAKaomoji_data()
{
    QTest::addColumn<bool>("numLock");
    QTest::addColumn<bool>("palette");
    QTest::newRow("NumLock off") << false << false;
    QTest::newRow("NumLock on") << true << false;
    QTest::newRow("the menu as the program's own window") << false << true;
}

void TestE2ePopup::hotKeyPastesAKaomoji()
{
    QFETCH(bool, numLock);
    QFETCH(bool, palette);
    std::optional<NumLockOn> on;
    if (numLock) {
        on.emplace();
        QVERIFY(NumLockOn::isOn());
    }
    pastesAKaomoji([](PopupScene &) { QVERIFY(pressKeys(u"shift+ctrl+b"_s)); }, palette);
}

void TestE2ePopup::hotKeyDoesNothingWhileTheAddDialogIsOpen()
{
    nothingWhileTheAddDialogIsOpen([](PopupScene &) { QVERIFY(pressKeys(u"shift+ctrl+b"_s)); });
}

QTEST_MAIN(TestE2ePopup)
#include "tst_e2e_popup.moc"
