#include "e2esupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::e2e {
namespace {

constexpr int toolTimeoutMs = 5000;

// Runs one of the X tools and returns its standard output, or nothing when it could not be run,
// did not finish in time or reported failure (xdotool search, for one, fails when it finds no
// window).
std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments,
                                  int timeoutMs = toolTimeoutMs)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForStarted(timeoutMs))
        return std::nullopt;
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(timeoutMs);
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput();
}

QString idArgument(WId window)
{
    return QString::number(window);
}

// Window ids as xdotool prints them: one decimal number a line.
QList<WId> parseDecimalIds(const QByteArray &output)
{
    QList<WId> ids;
    for (const QByteArray &line : output.split('\n')) {
        bool ok = false;
        const WId id = line.trimmed().toULongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

// The value part of an xprop line "NAME = value" (xprop -notype), or nothing when the window
// lacks the property.
std::optional<QString> xpropValue(WId window, const QString &property)
{
    const auto out = runTool(u"xprop"_s, {u"-id"_s, idArgument(window), u"-notype"_s, property});
    if (!out)
        return std::nullopt;
    const QString text = QString::fromUtf8(*out).trimmed();
    const qsizetype eq = text.indexOf(u" = "_s);
    if (!text.startsWith(property) || eq < 0)
        return std::nullopt;
    return text.mid(eq + 3).trimmed();
}

std::optional<qint64> pidOfWindow(WId window)
{
    const auto value = xpropValue(window, u"_NET_WM_PID"_s);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qint64 pid = value->toLongLong(&ok);
    return ok ? std::optional<qint64>(pid) : std::nullopt;
}

// Every window below `window` in the window tree, at any depth.
QSet<WId> descendantsOf(WId window)
{
    QSet<WId> ids;
    const auto out = runTool(u"xwininfo"_s, {u"-tree"_s, u"-id"_s, idArgument(window)});
    if (!out)
        return ids;
    // The listing names the window itself and its parent in its header, and then one child a
    // line, indented: "     0x1a00003 "name": ("res" "class")  24x24+0+0  +1112+2".
    bool inChildren = false;
    static const QRegularExpression childLine(u"^\\s+(0x[0-9a-fA-F]+)\\s"_s);
    for (const QByteArray &raw : out->split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.contains(u"child"_s) && line.trimmed().endsWith(u':'))
            inChildren = true;
        if (!inChildren)
            continue;
        const auto match = childLine.match(line);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const WId id = match.captured(1).toULongLong(&ok, 16);
        if (ok)
            ids.insert(id);
    }
    return ids;
}

bool copyTree(const QString &from, const QString &to, QString *error)
{
    if (!QDir().mkpath(to)) {
        *error = u"cannot make the folder %1"_s.arg(to);
        return false;
    }
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (!QDir().mkpath(target)) {
                *error = u"cannot make the folder %1"_s.arg(target);
                return false;
            }
        } else if (!QFile::copy(source, target) ||
                   !QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner |
                                                      QFile::WriteOwner)) {
            *error = u"cannot copy %1 to %2"_s.arg(source, target);
            return false;
        }
    }
    return true;
}

} // namespace

QString hanapotBinary()
{
#ifdef HANAPOT_BINARY
    return QString::fromUtf8(HANAPOT_BINARY);
#else
    return {};
#endif
}

QString starterDataDir()
{
#ifdef HANAPOT_STARTER_DATA
    return QString::fromUtf8(HANAPOT_STARTER_DATA);
#else
    return {};
#endif
}

QStringList missingPrerequisites()
{
    QStringList missing;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        missing.append(u"DISPLAY (run the tests under scripts/xsession.sh)"_s);
    for (const QString &tool : {u"xdotool"_s, u"xprop"_s, u"xwininfo"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing.append(tool);
    return missing;
}

// --- PortableInstall ------------------------------------------------------------------------

PortableInstall::PortableInstall(Seed seed, const QString &binary, const QString &starterData)
    : m_dir(QDir::tempPath() + u"/hanapot-install-XXXXXX"_s)
{
    if (!m_dir.isValid()) {
        m_error = u"cannot make a temporary folder: %1"_s.arg(m_dir.errorString());
        return;
    }
    if (binary.isEmpty() || !QFileInfo(binary).isExecutable()) {
        m_error = u"the program to test is missing: '%1'"_s.arg(binary);
        return;
    }
    const QString copy = dir() + u'/' + QFileInfo(binary).fileName();
    if (!QFile::copy(binary, copy) ||
        !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_error = u"cannot copy %1 to %2"_s.arg(binary, copy);
        return;
    }
    m_binaryName = QFileInfo(binary).fileName();
    if (seed == Seed::StarterData) {
        if (starterData.isEmpty() || !QFileInfo(starterData + u"/Data"_s).isDir()) {
            m_error = u"the starter data is missing: '%1'"_s.arg(starterData);
            return;
        }
        if (!copyTree(starterData + u"/Data"_s, path(u"Data"_s), &m_error))
            return;
        if (!QFile::copy(starterData + u"/GenreList.ini"_s, path(u"GenreList.ini"_s)) ||
            !QFile::setPermissions(path(u"GenreList.ini"_s),
                                   QFile::ReadOwner | QFile::WriteOwner)) {
            m_error = u"cannot copy GenreList.ini of the starter data"_s;
            return;
        }
    }
}

PortableInstall::~PortableInstall() = default;

QString PortableInstall::dir() const
{
    return m_dir.path();
}

QString PortableInstall::binaryPath() const
{
    return path(m_binaryName);
}

QString PortableInstall::settingsFile() const
{
    return path(QFileInfo(m_binaryName).completeBaseName() + u".ini"_s);
}

QString PortableInstall::path(const QString &rel) const
{
    return dir() + u'/' + rel;
}

bool PortableInstall::writeFile(const QString &rel, const QByteArray &bytes) const
{
    const QString target = path(rel);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

QByteArray PortableInstall::readFile(const QString &rel) const
{
    QFile file(path(rel));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool PortableInstall::exists(const QString &rel) const
{
    return QFileInfo::exists(path(rel));
}

bool PortableInstall::remove(const QString &rel) const
{
    const QFileInfo info(path(rel));
    if (info.isDir() && !info.isSymLink())
        return QDir(info.filePath()).removeRecursively();
    return QFile::remove(info.filePath());
}

bool PortableInstall::makeDir(const QString &rel) const
{
    return QDir().mkpath(path(rel));
}

QMap<QString, QByteArray> PortableInstall::snapshot() const
{
    QMap<QString, QByteArray> files;
    const QDir root(dir());
    QDirIterator it(dir(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = root.relativeFilePath(it.next());
        if (rel == m_binaryName)
            continue;
        files.insert(rel, readFile(rel));
    }
    return files;
}

QStringList PortableInstall::directories() const
{
    QStringList dirs;
    const QDir root(dir());
    QDirIterator it(dir(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        dirs.append(root.relativeFilePath(it.next()));
    dirs.sort();
    return dirs;
}

// --- IsolatedEnvironment --------------------------------------------------------------------

IsolatedEnvironment::IsolatedEnvironment() : m_dir(QDir::tempPath() + u"/hanapot-env-XXXXXX"_s)
{
    if (!m_dir.isValid()) {
        m_error = u"cannot make a temporary folder: %1"_s.arg(m_dir.errorString());
        return;
    }
    const struct {
        const char *variable;
        QString folder;
    } folders[] = {
        {"HOME", u"home"_s},
        {"XDG_CONFIG_HOME", u"home/.config"_s},
        {"XDG_DATA_HOME", u"home/.local/share"_s},
        {"XDG_STATE_HOME", u"home/.local/state"_s},
        {"XDG_CACHE_HOME", u"home/.cache"_s},
        {"XDG_RUNTIME_DIR", u"runtime"_s},
    };
    for (const auto &f : folders) {
        const QString folder = m_dir.filePath(f.folder);
        if (!QDir().mkpath(folder)) {
            m_error = u"cannot make the folder %1"_s.arg(folder);
            return;
        }
        m_env.insert(QString::fromLatin1(f.variable), folder);
    }
    // The runtime folder must be private to its user, or programs refuse to use it.
    if (::chmod(QFile::encodeName(runtimeDir()).constData(), S_IRWXU) != 0) {
        m_error = u"cannot make %1 private"_s.arg(runtimeDir());
        return;
    }

    // Only what the program needs to find its display and libraries, and the sanitizer and
    // logging switches of the test run; in particular no desktop bus and no user settings.
    const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
    for (const QString &name : outer.keys()) {
        const bool passed = name == u"PATH"_s || name == u"DISPLAY"_s || name == u"XAUTHORITY"_s ||
                            name == u"TMPDIR"_s || name == u"LD_LIBRARY_PATH"_s ||
                            name == u"QT_LOGGING_RULES"_s || name.startsWith(u"ASAN_"_s) ||
                            name.startsWith(u"UBSAN_"_s) || name.startsWith(u"LSAN_"_s);
        if (passed)
            m_env.insert(name, outer.value(name));
    }
    m_env.insert(u"LANG"_s, u"C.UTF-8"_s);
    m_env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    m_env.insert(u"XDG_SESSION_TYPE"_s, u"x11"_s);
}

IsolatedEnvironment::~IsolatedEnvironment() = default;

QString IsolatedEnvironment::homeDir() const
{
    return m_env.value(u"HOME"_s);
}

QString IsolatedEnvironment::configHome() const
{
    return m_env.value(u"XDG_CONFIG_HOME"_s);
}

QString IsolatedEnvironment::dataHome() const
{
    return m_env.value(u"XDG_DATA_HOME"_s);
}

QString IsolatedEnvironment::runtimeDir() const
{
    return m_env.value(u"XDG_RUNTIME_DIR"_s);
}

void IsolatedEnvironment::set(const QString &name, const QString &value)
{
    m_env.insert(name, value);
}

void IsolatedEnvironment::unset(const QString &name)
{
    m_env.remove(name);
}

// --- HanapotProcess -------------------------------------------------------------------------

HanapotProcess::HanapotProcess(QString binary, const IsolatedEnvironment &environment)
    : m_process(std::make_unique<QProcess>()), m_binary(std::move(binary))
{
    m_process->setProcessEnvironment(environment.environment());
    m_process->setWorkingDirectory(environment.homeDir());
    m_process->setProgram(m_binary);
}

HanapotProcess::HanapotProcess(const PortableInstall &install,
                               const IsolatedEnvironment &environment)
    : HanapotProcess(install.binaryPath(), environment)
{
}

HanapotProcess::~HanapotProcess()
{
    if (isRunning()) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    if (QTest::currentTestFailed()) {
        const QByteArray out = standardOutput();
        const QByteArray err = standardError();
        if (!out.isEmpty())
            qInfo().noquote() << u"stdout of %1:\n%2"_s.arg(m_binary, QString::fromLocal8Bit(out));
        if (!err.isEmpty())
            qInfo().noquote() << u"stderr of %1:\n%2"_s.arg(m_binary, QString::fromLocal8Bit(err));
    }
}

bool HanapotProcess::start(const QStringList &arguments)
{
    m_process->setArguments(arguments);
    m_process->start();
    if (!m_process->waitForStarted(10000))
        return false;
    m_pid = m_process->processId();
    return true;
}

qint64 HanapotProcess::pid() const
{
    return m_pid;
}

bool HanapotProcess::isRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

bool HanapotProcess::waitForExit(int timeoutMs)
{
    if (!isRunning())
        return true;
    // waitForFinished() also keeps the pipes drained; the event loop keeps running in between
    // so that queued work of the test (timers, other processes) is not starved.
    QDeadlineTimer deadline(timeoutMs);
    while (isRunning() && !deadline.hasExpired()) {
        m_process->waitForFinished(50);
        QCoreApplication::processEvents();
    }
    collectOutput();
    return !isRunning();
}

int HanapotProcess::exitCode() const
{
    return m_process->exitCode();
}

QProcess::ExitStatus HanapotProcess::exitStatus() const
{
    return m_process->exitStatus();
}

void HanapotProcess::terminate()
{
    m_process->terminate();
}

void HanapotProcess::kill()
{
    m_process->kill();
}

void HanapotProcess::collectOutput()
{
    m_stdout += m_process->readAllStandardOutput();
    m_stderr += m_process->readAllStandardError();
}

QByteArray HanapotProcess::standardOutput()
{
    collectOutput();
    return m_stdout;
}

QByteArray HanapotProcess::standardError()
{
    collectOutput();
    return m_stderr;
}

// --- Waiting --------------------------------------------------------------------------------

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QTest::qWait(50);
    }
    return true;
}

// --- The X display --------------------------------------------------------------------------

QList<WId> windowsOfPid(qint64 pid, Visibility visibility)
{
    QStringList arguments{u"search"_s, u"--pid"_s, QString::number(pid)};
    if (visibility == Visibility::ViewableOnly)
        arguments.insert(1, u"--onlyvisible"_s);
    const auto out = runTool(u"xdotool"_s, arguments);
    return out ? parseDecimalIds(*out) : QList<WId>();
}

QString windowTitle(WId window)
{
    // xdotool prints the name as the window holds it (UTF-8 in _NET_WM_NAME), where xprop
    // would quote and escape it.
    const auto out = runTool(u"xdotool"_s, {u"getwindowname"_s, idArgument(window)});
    if (!out)
        return {};
    QByteArray name = *out;
    if (name.endsWith('\n'))
        name.chop(1);
    return QString::fromUtf8(name);
}

QStringList windowTypes(WId window)
{
    const auto value = xpropValue(window, u"_NET_WM_WINDOW_TYPE"_s);
    if (!value)
        return {};
    QStringList types = value->split(u',', Qt::SkipEmptyParts);
    for (QString &type : types)
        type = type.trimmed();
    return types;
}

QString windowType(WId window)
{
    const QStringList types = windowTypes(window);
    return types.isEmpty() ? QString() : types.first();
}

std::optional<WindowInfo> windowInfo(WId window)
{
    const auto out = runTool(u"xwininfo"_s, {u"-id"_s, idArgument(window)});
    if (!out)
        return std::nullopt;
    WindowInfo info;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    for (const QByteArray &raw : out->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = line.left(colon);
        const QString value = line.mid(colon + 1).trimmed();
        if (key == u"Absolute upper-left X"_s)
            x = value.toInt();
        else if (key == u"Absolute upper-left Y"_s)
            y = value.toInt();
        else if (key == u"Width"_s)
            width = value.toInt();
        else if (key == u"Height"_s)
            height = value.toInt();
        else if (key == u"Map State"_s)
            info.mapState = value == u"IsViewable"_s     ? MapState::Viewable
                            : value == u"IsUnviewable"_s ? MapState::Unviewable
                                                         : MapState::Unmapped;
    }
    info.geometry = QRect(x, y, width, height);
    return info;
}

bool isMapped(WId window)
{
    const auto info = windowInfo(window);
    return info && info->mapState != MapState::Unmapped;
}

bool isViewable(WId window)
{
    const auto info = windowInfo(window);
    return info && info->mapState == MapState::Viewable;
}

QRect geometry(WId window)
{
    const auto info = windowInfo(window);
    return info ? info->geometry : QRect();
}

std::optional<WId> activeWindow()
{
    const auto out = runTool(u"xdotool"_s, {u"getactivewindow"_s});
    if (!out)
        return std::nullopt;
    const QList<WId> ids = parseDecimalIds(*out);
    return ids.isEmpty() ? std::nullopt : std::optional<WId>(ids.first());
}

std::optional<WId> waitForWindow(qint64 pid, const QString &title, int timeoutMs)
{
    return waitForWindow(
        pid, [&title](WId window) { return windowTitle(window) == title; }, timeoutMs);
}

std::optional<WId> waitForWindow(qint64 pid, const std::function<bool(WId)> &matches, int timeoutMs)
{
    std::optional<WId> found;
    waitFor(
        [&] {
            for (const WId window : windowsOfPid(pid)) {
                if (matches(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool hasDialogWithTitle(qint64 pid, const QString &title)
{
    for (const WId window : windowsOfPid(pid)) {
        if (windowTypes(window).contains(u"_NET_WM_WINDOW_TYPE_DIALOG"_s) &&
            windowTitle(window) == title)
            return true;
    }
    return false;
}

bool trayIconOfPid(qint64 pid)
{
    // A docked icon is a window of the program that the tray host has reparented into its own
    // window tree (XEmbed); it keeps the _NET_WM_PID its program gave it. The program's other
    // windows are children of the root or of the window manager's frames, never of the tray host.
    const QList<WId> own = windowsOfPid(pid, Visibility::All);
    if (own.isEmpty())
        return false;
    const auto hosts = runTool(u"xdotool"_s, {u"search"_s, u"--class"_s, u"trayer"_s});
    if (!hosts)
        return false;
    for (const WId host : parseDecimalIds(*hosts)) {
        const QSet<WId> inside = descendantsOf(host);
        for (const WId window : own) {
            if (inside.contains(window) && isViewable(window) && pidOfWindow(window) == pid)
                return true;
        }
    }
    return false;
}

bool pressKeys(const QString &keySpec)
{
    QStringList arguments{u"key"_s, u"--delay"_s, u"30"_s};
    arguments += keySpec.split(u' ', Qt::SkipEmptyParts);
    return runTool(u"xdotool"_s, arguments).has_value();
}

bool typeText(const QString &text)
{
    return runTool(u"xdotool"_s, {u"type"_s, u"--delay"_s, u"30"_s, u"--"_s, text}, 30000)
        .has_value();
}

std::optional<QPoint> pointerPosition()
{
    // "x:640 y:400 screen:0 window:1234"
    const auto out = runTool(u"xdotool"_s, {u"getmouselocation"_s});
    if (!out)
        return std::nullopt;
    std::optional<int> x;
    std::optional<int> y;
    for (const QString &field : QString::fromUtf8(*out).split(u' ', Qt::SkipEmptyParts)) {
        if (field.startsWith(u"x:"_s))
            x = field.mid(2).toInt();
        else if (field.startsWith(u"y:"_s))
            y = field.mid(2).toInt();
    }
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

bool movePointer(QPoint point)
{
    // Not "mousemove --sync": that waits for the pointer to move, without a limit, and it never
    // moves when it is already there.
    if (!runTool(u"xdotool"_s,
                 {u"mousemove"_s, QString::number(point.x()), QString::number(point.y())}))
        return false;
    return waitFor([point] { return pointerPosition() == point; }, 2000);
}

bool clickAt(QPoint point, int button)
{
    return movePointer(point) &&
           runTool(u"xdotool"_s, {u"click"_s, QString::number(button)}).has_value();
}

bool activateWindow(WId window, int timeoutMs)
{
    // Without --sync: xdotool would wait for the activation without a limit of its own.
    if (!runTool(u"xdotool"_s, {u"windowactivate"_s, idArgument(window)}))
        return false;
    return waitFor([window] { return activeWindow() == window; }, timeoutMs);
}

} // namespace hanapot::e2e
