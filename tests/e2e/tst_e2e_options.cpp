// The options dialog through the real program: opened from the tray menu, worked with the
// keyboard, and what its OK changes reaches the next paste, the hot key and the settings file;
// its start-up buttons write and remove the entry in the session's autostart folder.

#include "e2e/e2eprobe.h"
#include "e2e/e2esupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#ifdef HANAPOT_E2E_XCB
#include <cstdlib>
#include <xcb/xcb.h>
#endif

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

const QString Title = u"オプション設定"_s;
// From the page tabs, Tab reaches the check boxes of the page "基本" in this order.
const QString TabToReturnKey = u"Tab Tab Tab Tab Tab Tab Tab"_s; // cbOption1 … cbOption6

// Hanapot in a portable folder whose popup menu holds the one item "p1", with auto-paste by
// Ctrl+V and no Enter after it; an editor that records the keys it gets.
class OptionsScene final {
public:
    OptionsScene()
        : install(PortableInstall::Seed::Empty), log(env.homeDir() + u"/editor.events"_s),
          editor(QString::fromUtf8(HANAPOT_E2E_PROBE), env)
    {
        for (const QString &file : {u"お気に入り.txt"_s, u"履歴.txt"_s})
            install.writeFile(u"Data/Other/"_s + file, {});
        install.writeFile(u"Data/Other/ポップアップメニュー.txt"_s, "p1\r\n"_ba);
        install.writeFile(u"GenreList.ini"_s, "[FMItem]\r\nCount=0\r\n0=kao\r\n"_ba);
        install.writeFile(u"Data/FaceMark/kao.txt"_s, "(^_^)\r\n"_ba);
        install.writeFile(u"hanapot.ini"_s, "[Window]\r\nMinimize=1\r\n"
                                            "[AutoPaste]\r\nAutoPaste=1\r\nPasteKey=0\r\n"
                                            "ReturnKey=0\r\n"_ba);
        hanapot = std::make_unique<HanapotProcess>(install, env);
    }

    void start()
    {
        QVERIFY(install.isValid());
        QVERIFY(env.isValid());
        QVERIFY(hanapot->start());
        QVERIFY(waitFor([this] { return trayIconOfPid(hanapot->pid()); }, 20000));
        QVERIFY(editor.start({u"--window"_s, u"editor"_s, u"--events"_s, log.file()}));
        editorWindow = waitForWindow(editor.pid(), u"editor"_s);
        QVERIFY(editorWindow);
    }

    // The tray menu's entry with the accelerator `key` opens the dialog.
    void openOptions(const QString &key)
    {
        QVERIFY(openTrayMenu(hanapot->pid()));
        QVERIFY(pressKeys(key));
        dialog = waitForWindow(hanapot->pid(), Title, 20000);
        QVERIFY2(dialog, "the options dialog did not open");
        QVERIFY(waitFor([this] { return activeWindow() == dialog; }, 20000));
    }

    void waitUntilClosed()
    {
        QVERIFY(waitFor([this] { return !isViewable(*dialog); }, 20000));
    }

    // The user is back in the editor and asks for the popup menu with `hotKey`.
    std::optional<WId> popupMenuBy(const QString &hotKey)
    {
        if (!activateWindow(*editorWindow) || !movePointer({300, 200}) || !pressKeys(hotKey))
            return std::nullopt;
        return waitForPopupMenu(hanapot->pid());
    }

    // 終了 from the tray menu: the program saves and ends.
    void quit()
    {
        QVERIFY(openTrayMenu(hanapot->pid()));
        QVERIFY(pressKeys(u"x"_s));
        QVERIFY(hanapot->waitForExit(20000));
    }

    QStringList settingsLines() const
    {
        return QString::fromLatin1(install.readFile(u"hanapot.ini"_s)).split(u"\r\n"_s);
    }

    PortableInstall install;
    IsolatedEnvironment env;
    ProbeLog log;
    HanapotProcess editor;
    std::unique_ptr<HanapotProcess> hanapot;
    std::optional<WId> editorWindow;
    std::optional<WId> dialog;
};

#ifdef HANAPOT_E2E_XCB
// Another program on the display that holds Shift+Ctrl+K for itself, from its own connection,
// until it goes.
class KeyHolder final {
public:
    KeyHolder() : m_connection(xcb_connect(nullptr, nullptr)) {}
    KeyHolder(const KeyHolder &) = delete;
    KeyHolder &operator=(const KeyHolder &) = delete;
    ~KeyHolder() { xcb_disconnect(m_connection); }

    bool holdShiftCtrlK()
    {
        if (xcb_connection_has_error(m_connection) != 0)
            return false;
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count),
            nullptr);
        if (mapping == nullptr)
            return false;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perKeycode = mapping->keysyms_per_keycode;
        bool held = false;
        for (int i = 0; i < count; ++i) {
            if (syms[i * perKeycode] != 'k')
                continue;
            xcb_generic_error_t *error = xcb_request_check(
                m_connection, xcb_grab_key_checked(
                                  m_connection, 0, root, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL,
                                  static_cast<xcb_keycode_t>(setup->min_keycode + i),
                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            held = error == nullptr;
            std::free(error);
            break;
        }
        std::free(mapping);
        return held;
    }

private:
    xcb_connection_t *m_connection;
};
#endif

} // namespace

class TestE2eOptions final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void enterAfterPasteIsSwitchedOnAndKept();
    void newHotKeyReplacesTheOldOne();
    void hotKeyAnotherProgramHoldsKeepsTheOldOne();
    void startAtLoginIsRegisteredAndReleased();
};

void TestE2eOptions::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    if (!missing.isEmpty())
        QSKIP(qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2eOptions::enterAfterPasteIsSwitchedOnAndKept()
{
    OptionsScene scene;
    scene.start();
    if (QTest::currentTestFailed())
        return;
    scene.openOptions(u"s"_s);
    if (QTest::currentTestFailed())
        return;
    // "貼り付け後にエンターキーを押す" ticked with the keyboard; Return is the dialog's OK.
    QVERIFY(pressKeys(TabToReturnKey + u" space Return"_s));
    scene.waitUntilClosed();

    const auto menu = scene.popupMenuBy(u"shift+ctrl+b"_s);
    QVERIFY2(menu, "the hot key opened no menu");
    QVERIFY(pressKeys(u"Down Return"_s));
    // Enter follows the text (the release of the dialog's own Return may come before it).
    const ProbeLog &log = scene.log;
    const auto enterAfterText = [&log] {
        const QList<ProbeEvent> events = log.events();
        qsizetype text = -1;
        for (qsizetype i = 0; i < events.size(); ++i) {
            if (text < 0 && events.at(i).what == u"text p1"_s)
                text = i;
            if (text >= 0 && events.at(i).what == u"down Return"_s)
                return true;
        }
        return false;
    };
    QVERIFY2(waitFor(enterAfterText, 20000),
             qPrintable(log.keys().join(u", "_s) + u" / "_s + log.text()));

    scene.quit();
    QVERIFY2(scene.settingsLines().contains(u"ReturnKey=1"_s),
             qPrintable(scene.settingsLines().join(u" | "_s)));
}

void TestE2eOptions::newHotKeyReplacesTheOldOne()
{
    OptionsScene scene;
    scene.start();
    if (QTest::currentTestFailed())
        return;
    // ポップアップメニュー編集: the dialog on its popup-menu page; Tab goes from the page tabs to
    // the hot-key field, which takes the next combination.
    scene.openOptions(u"p"_s);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(pressKeys(u"Tab shift+ctrl+k"_s));
    QVERIFY(pressKeys(u"Return"_s));
    scene.waitUntilClosed();

    const auto menu = scene.popupMenuBy(u"shift+ctrl+k"_s);
    QVERIFY2(menu, "the new hot key opened no menu");
    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([&] { return !isViewable(*menu); }, 20000));

    // The old key is nobody's now: it reaches the editor like any other key.
    QVERIFY(activateWindow(*scene.editorWindow));
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY2(waitFor([&] { return scene.log.keys().contains(u"down Ctrl+Shift+B"_s); }, 20000),
             qPrintable(scene.log.keys().join(u", "_s)));
    QVERIFY(!findPopupMenu(scene.hanapot->pid()));

    scene.quit();
    QVERIFY2(scene.settingsLines().contains(u"HotKey=Shift+Ctrl+K"_s),
             qPrintable(scene.settingsLines().join(u" | "_s)));
}

// The key chosen is taken by another program before OK: the user is told in a box, and the old
// hot key still opens the menu and stays in the settings.
void TestE2eOptions::hotKeyAnotherProgramHoldsKeepsTheOldOne()
{
#ifdef HANAPOT_E2E_XCB
    OptionsScene scene;
    scene.start();
    if (QTest::currentTestFailed())
        return;
    scene.openOptions(u"p"_s);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(pressKeys(u"Tab shift+ctrl+k"_s));
    KeyHolder other;
    QVERIFY(other.holdShiftCtrlK());
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY2(waitFor([&] { return hasDialogWithTitle(scene.hanapot->pid(), u"Hanapot"_s); }, 20000),
             "no message box");
    QVERIFY(pressKeys(u"Return"_s));
    scene.waitUntilClosed();

    const auto menu = scene.popupMenuBy(u"shift+ctrl+b"_s);
    QVERIFY2(menu, "the old hot key opened no menu");
    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([&] { return !isViewable(*menu); }, 20000));

    scene.quit();
    QVERIFY2(scene.settingsLines().contains(u"HotKey=Shift+Ctrl+B"_s),
             qPrintable(scene.settingsLines().join(u" | "_s)));
#else
    QSKIP("built without X11");
#endif
}

void TestE2eOptions::startAtLoginIsRegisteredAndReleased()
{
    OptionsScene scene;
    QVERIFY(scene.install.isValid());
    QVERIFY(scene.env.isValid());
    // The desktop's autostart folder of this session holds an entry the user made by hand for a
    // copy of the program elsewhere, and one for another program.
    const QString folder = scene.env.configHome() + u"/autostart"_s;
    QVERIFY(QDir().mkpath(folder));
    const auto write = [&folder](const QString &name, const QByteArray &exec) {
        QFile file(folder + u'/' + name);
        return file.open(QIODevice::WriteOnly) &&
               file.write("[Desktop Entry]\nType=Application\nName=x\nExec=" + exec + "\n") > 0;
    };
    QVERIFY(write(u"mine.desktop"_s, "\"/home/u/old copy/HANAPOT\" --show"));
    QVERIFY(write(u"other.desktop"_s, "xterm"));
    const auto entries = [&folder] {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };
    QVERIFY(scene.hanapot->start());
    QVERIFY(waitFor([&scene] { return trayIconOfPid(scene.hanapot->pid()); }, 20000));

    // The page "その他" is the last tab; from the tabs, Tab goes to the one start-up button that
    // is enabled: the release, since the hand-made entry counts.
    scene.openOptions(u"s"_s);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(pressKeys(u"Right Right Right Tab space"_s));
    QVERIFY2(waitFor([&] { return entries() == QStringList{u"other.desktop"_s}; }, 20000),
             qPrintable(entries().join(u", "_s)));

    // The buttons flipped: the keyboard is on the register button now.
    QVERIFY(pressKeys(u"space"_s));
    const QString written = folder + u"/Hanapot.desktop"_s;
    QVERIFY2(waitFor([&] { return QFileInfo::exists(written); }, 20000),
             qPrintable(entries().join(u", "_s)));
    QFile entry(written);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
    const QString program = QFileInfo(scene.install.binaryPath()).canonicalFilePath();
    QVERIFY2(lines.contains(u"Exec="_s + program), qPrintable(lines.join(u" | "_s)));
    QVERIFY(lines.contains(u"Path="_s + QFileInfo(program).path()));

    // And back: the release removes what the registration wrote.
    QVERIFY(pressKeys(u"space"_s));
    QVERIFY2(waitFor([&] { return entries() == QStringList{u"other.desktop"_s}; }, 20000),
             qPrintable(entries().join(u", "_s)));

    // The next opening reads the folder again: the register button is the one to reach.
    QVERIFY(pressKeys(u"Escape"_s));
    scene.waitUntilClosed();
    scene.openOptions(u"s"_s);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(pressKeys(u"Right Right Right Tab space"_s));
    QVERIFY2(waitFor([&] { return QFileInfo::exists(written); }, 20000),
             qPrintable(entries().join(u", "_s)));
    QVERIFY(pressKeys(u"Escape"_s));
    scene.waitUntilClosed();
    scene.quit();
}

QTEST_MAIN(TestE2eOptions)
#include "tst_e2e_options.moc"
