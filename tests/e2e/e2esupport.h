#pragma once

// Support for the end-to-end tests: they run the real program, copied into a temporary portable
// installation, on the X display of the test session (Xvfb with a window manager and a tray
// host), and look at it from the outside with the X command-line tools (xdotool, xprop,
// xwininfo), the way a user's desktop sees it.

#include <QByteArray>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace hanapot::e2e {

// An X window id; the same type as Qt's WId, without pulling in Qt GUI.
using WId = quintptr;

// The program under test and the starter data folder of the source tree, as the build gives
// them.
QString hanapotBinary();
QString starterDataDir();

// The X tools the helpers below run, missing from PATH, and DISPLAY when it is not set. An
// empty list means the helpers can work.
QStringList missingPrerequisites();

// A portable installation in a temporary folder: a copy of the program (a copy, not a link,
// because the program finds its data beside its own resolved path) with, on request, the starter
// data beside it. The folder and everything in it go away with the object.
class PortableInstall final {
public:
    enum class Seed {
        StarterData, // Data/ and GenreList.ini from the starter data
        Empty,       // the program alone; the test writes what it needs
    };

    explicit PortableInstall(Seed seed = Seed::StarterData, const QString &binary = hanapotBinary(),
                             const QString &starterData = starterDataDir());
    PortableInstall(const PortableInstall &) = delete;
    PortableInstall &operator=(const PortableInstall &) = delete;
    ~PortableInstall();

    // False when the folder could not be made or filled; errorString() says why.
    bool isValid() const noexcept { return m_error.isEmpty(); }
    const QString &errorString() const noexcept { return m_error; }

    // The installation's folder, without a final "/".
    QString dir() const;
    QString binaryPath() const;
    // hanapot.ini: the settings file beside the program.
    QString settingsFile() const;
    // `rel`, a path relative to the folder ("Data/Other/履歴.txt"), made absolute.
    QString path(const QString &rel) const;

    // Writes the bytes as they are, creating missing parent folders.
    bool writeFile(const QString &rel, const QByteArray &bytes) const;
    // The bytes of the file; empty when it is missing (tell the two apart with exists()).
    QByteArray readFile(const QString &rel) const;
    bool exists(const QString &rel) const;
    // Removes a file, or a folder with everything in it.
    bool remove(const QString &rel) const;
    bool makeDir(const QString &rel) const;

    // Every file under the folder except the program itself, relative path -> bytes. Two
    // snapshots compare equal exactly when no file was added, removed or changed.
    QMap<QString, QByteArray> snapshot() const;
    // Every folder under the folder, as relative paths, sorted.
    QStringList directories() const;

private:
    QTemporaryDir m_dir;
    QString m_binaryName;
    QString m_error;
};

// The private surroundings of the program runs of one test: HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and XDG_RUNTIME_DIR (mode 0700) in a temporary
// folder, no desktop bus, the X display of the test session. Processes started with the same
// environment see each other as the same user session (the single-instance guard lives in
// XDG_RUNTIME_DIR).
class IsolatedEnvironment final {
public:
    IsolatedEnvironment();
    IsolatedEnvironment(const IsolatedEnvironment &) = delete;
    IsolatedEnvironment &operator=(const IsolatedEnvironment &) = delete;
    ~IsolatedEnvironment();

    bool isValid() const noexcept { return m_error.isEmpty(); }
    const QString &errorString() const noexcept { return m_error; }

    QString homeDir() const;
    QString configHome() const; // XDG_CONFIG_HOME
    QString dataHome() const;   // XDG_DATA_HOME
    QString runtimeDir() const; // XDG_RUNTIME_DIR

    // Adds or replaces a variable for the processes started afterwards.
    void set(const QString &name, const QString &value);
    void unset(const QString &name);
    const QProcessEnvironment &environment() const noexcept { return m_env; }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QString m_error;
};

// One run of the program. A process still running when the object goes away is killed; when the
// test has failed, what the program wrote to stdout and stderr is logged.
class HanapotProcess final {
public:
    HanapotProcess(QString binary, const IsolatedEnvironment &environment);
    HanapotProcess(const PortableInstall &install, const IsolatedEnvironment &environment);
    HanapotProcess(const HanapotProcess &) = delete;
    HanapotProcess &operator=(const HanapotProcess &) = delete;
    ~HanapotProcess();

    // Starts the program and waits until it runs. False when it could not be started.
    bool start(const QStringList &arguments = {});
    // The process id of the last start, kept after the process has ended (so that a test can
    // check that its windows are gone); 0 before the first start.
    qint64 pid() const;
    bool isRunning() const;

    // Waits until the process has ended, at most `timeoutMs`. True when it has ended.
    bool waitForExit(int timeoutMs = 10000);
    // Valid after the process has ended. A process ended by a signal is a CrashExit.
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;

    // SIGTERM: the way a session's end asks the program to save and go.
    void terminate();
    // SIGKILL: the program gets no chance to save.
    void kill();

    // Everything written so far.
    QByteArray standardOutput();
    QByteArray standardError();

private:
    void collectOutput();

    std::unique_ptr<QProcess> m_process;
    QString m_binary;
    qint64 m_pid = 0;
    QByteArray m_stdout;
    QByteArray m_stderr;
};

// --- Waiting --------------------------------------------------------------------------------

// Polls `condition` about every 50 ms, keeping the event loop running, until it holds or
// `timeoutMs` has passed. Returns the condition's last value.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

// --- The X display, seen from outside -------------------------------------------------------

enum class MapState { Unmapped, Unviewable, Viewable };

struct WindowInfo {
    QRect geometry; // the client area in root coordinates, without the frame
    MapState mapState = MapState::Unmapped;
    // Placed by the program itself, past the window manager: menus, tooltips.
    bool overrideRedirect = false;
};

enum class Visibility { ViewableOnly, All };

// The windows whose _NET_WM_PID is `pid`: the program's top-level windows and its docked tray
// icon (which has no title). The X server makes no other link between a window and a process.
QList<WId> windowsOfPid(qint64 pid, Visibility visibility = Visibility::ViewableOnly);

// The value part of what xprop prints for a property ("NAME = value", without the type; for
// window ids the list after "window id # ") of `window`, or of the root window when there is
// none; nothing when the property is missing.
std::optional<QString> xpropValue(std::optional<WId> window, const QString &property);

// _NET_WM_NAME, or WM_NAME when there is none. Empty for a window that has gone away.
QString windowTitle(WId window);
// The atoms of _NET_WM_WINDOW_TYPE in the window's order of preference
// ("_NET_WM_WINDOW_TYPE_DIALOG", ...), and the first of them.
QStringList windowTypes(WId window);
QString windowType(WId window);

std::optional<WindowInfo> windowInfo(WId window);
// Mapped: the window itself is mapped (it may still be hidden by an unmapped ancestor).
bool isMapped(WId window);
// Viewable: the window and all its ancestors are mapped.
bool isViewable(WId window);
QRect geometry(WId window);
// The window with the frame the window manager put around it (_NET_FRAME_EXTENTS); the client
// area alone while it has no frame.
QRect frameGeometry(WId window);
// The window the window manager calls active (_NET_ACTIVE_WINDOW).
std::optional<WId> activeWindow();

// Every window that the tray host holds (the docked icons).
QSet<WId> trayHostedWindows();

// Waits for a viewable window of `pid` with the title `title` (not its docked tray icon), or
// one that `matches` accepts.
std::optional<WId> waitForWindow(qint64 pid, const QString &title, int timeoutMs = 10000);
std::optional<WId> waitForWindow(qint64 pid, const std::function<bool(WId)> &matches,
                                 int timeoutMs = 10000);

// A popup menu of `pid` on screen: a viewable window that the program places itself and that is
// not a tooltip (Qt gives a menu the type of a popup menu or, opened from a mouse press, none in
// particular). waitForPopupMenu() waits for one.
std::optional<WId> findPopupMenu(qint64 pid);
std::optional<WId> waitForPopupMenu(qint64 pid, int timeoutMs = 20000);

// True when `pid` has a viewable window of the type _NET_WM_WINDOW_TYPE_DIALOG with the title
// `title` (a message box: its text cannot be read from outside, but its caption can).
bool hasDialogWithTitle(qint64 pid, const QString &title);
// Waits for a message box of `pid` (a dialog with the caption "Hanapot"), gives it the focus,
// presses `keys` ("Return" takes its default button) and waits until it is gone.
bool answerMessageBox(qint64 pid, const QString &keys = QStringLiteral("Return"));

// True when the tray host holds an icon of `pid`: a viewable window with _NET_WM_PID `pid` that
// sits inside one of the tray host's windows (the icon window has been docked).
bool trayIconOfPid(qint64 pid);
// The docked tray icon's window of `pid`, when the tray host holds one.
std::optional<WId> trayIconWindow(qint64 pid);
// Right-clicks the docked tray icon of `pid` and waits for its menu; the menu's window, or
// nothing when no menu came. Choose an entry with pressKeys (its accelerator, or arrows and
// "Return").
std::optional<WId> openTrayMenu(qint64 pid, int timeoutMs = 20000);

// Presses keys as xdotool names them, separated by blanks: "shift+ctrl+b", "Down Down Return".
bool pressKeys(const QString &keys);
// Types text as it is, character by character.
bool typeText(const QString &text);
// Moves the pointer to a point of the root window and clicks the button there (1 = left).
bool clickAt(QPoint point, int button = 1);
bool movePointer(QPoint point);
// Double-clicks the left button at a point of the root window.
bool doubleClickAt(QPoint point);
// Presses the left button at `from`, moves to `to` in `steps` steps and releases it there.
bool dragFromTo(QPoint from, QPoint to, int steps = 8);
std::optional<QPoint> pointerPosition();
// Presses or releases a mouse button where the pointer is (1 = left), for drags that need more
// than dragFromTo.
bool pressButton(int button = 1);
bool releaseButton(int button = 1);
// Makes the window the active one through the window manager and waits until it has the focus.
bool activateWindow(WId window, int timeoutMs = 5000);

} // namespace hanapot::e2e
