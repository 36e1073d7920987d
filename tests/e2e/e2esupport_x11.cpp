// The helpers that look at the X display from outside, through the X command-line tools.

#include "e2esupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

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

} // namespace

std::optional<QString> xpropValue(std::optional<WId> window, const QString &property)
{
    QStringList arguments;
    if (window)
        arguments << u"-id"_s << idArgument(*window);
    else
        arguments << u"-root"_s;
    arguments << u"-notype"_s << property;
    const auto out = runTool(u"xprop"_s, arguments);
    if (!out)
        return std::nullopt;
    const QString text = QString::fromUtf8(*out).trimmed();
    if (!text.startsWith(property))
        return std::nullopt;
    const QString rest = text.mid(property.size());
    if (rest.startsWith(u" = "_s))
        return rest.mid(3).trimmed();
    // Window ids come as "NAME: window id # 0x..., 0x...".
    if (rest.startsWith(u": window id # "_s))
        return rest.mid(14).trimmed();
    return std::nullopt;
}

namespace {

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

} // namespace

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
        else if (key == u"Override Redirect State"_s)
            info.overrideRedirect = value == u"yes"_s;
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

QRect frameGeometry(WId window)
{
    const QRect client = geometry(window);
    const QStringList extents =
        xpropValue(window, u"_NET_FRAME_EXTENTS"_s).value_or(QString()).split(u',');
    if (extents.size() != 4)
        return client;
    int e[4] = {};
    for (int i = 0; i < 4; ++i)
        e[i] = extents.at(i).trimmed().toInt(); // left, right, top, bottom
    return client.adjusted(-e[0], -e[2], e[1], e[3]);
}

std::optional<WId> activeWindow()
{
    const auto out = runTool(u"xdotool"_s, {u"getactivewindow"_s});
    if (!out)
        return std::nullopt;
    const QList<WId> ids = parseDecimalIds(*out);
    return ids.isEmpty() ? std::nullopt : std::optional<WId>(ids.first());
}

// Every window that the tray host has taken into its own window tree (the docked icons).
QSet<WId> trayHostedWindows()
{
    QSet<WId> hosted;
    if (const auto hosts = runTool(u"xdotool"_s, {u"search"_s, u"--class"_s, u"trayer"_s})) {
        for (const WId host : parseDecimalIds(*hosts))
            hosted.unite(descendantsOf(host));
    }
    return hosted;
}

std::optional<WId> findPopupMenu(qint64 pid)
{
    const QSet<WId> docked = trayHostedWindows();
    for (const WId window : windowsOfPid(pid)) {
        if (docked.contains(window))
            continue;
        const auto info = windowInfo(window);
        if (info && info->overrideRedirect && info->mapState == MapState::Viewable &&
            windowType(window) != u"_NET_WM_WINDOW_TYPE_TOOLTIP"_s)
            return window;
    }
    return std::nullopt;
}

std::optional<WId> waitForPopupMenu(qint64 pid, int timeoutMs)
{
    std::optional<WId> menu;
    waitFor(
        [&] {
            menu = findPopupMenu(pid);
            return menu.has_value();
        },
        timeoutMs);
    return menu;
}

std::optional<WId> waitForWindow(qint64 pid, const QString &title, int timeoutMs)
{
    // The docked tray icon carries the program's title too; it is not a window of the desktop.
    return waitForWindow(
        pid,
        [&title](WId window) {
            return windowTitle(window) == title && !trayHostedWindows().contains(window);
        },
        timeoutMs);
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

bool answerMessageBox(qint64 pid, const QString &keys)
{
    const auto box = waitForWindow(
        pid,
        [](WId w) {
            return windowType(w) == u"_NET_WM_WINDOW_TYPE_DIALOG"_s &&
                   windowTitle(w) == u"Hanapot"_s;
        },
        20000);
    return box && activateWindow(*box, 20000) && pressKeys(keys) &&
           waitFor([&box] { return !isViewable(*box); }, 20000);
}

std::optional<WId> trayIconWindow(qint64 pid)
{
    // A docked icon is a window of the program that the tray host has reparented into its own
    // window tree (XEmbed); it keeps the _NET_WM_PID its program gave it. The program's other
    // windows are children of the root or of the window manager's frames, never of the tray host.
    const QList<WId> own = windowsOfPid(pid, Visibility::All);
    if (own.isEmpty())
        return std::nullopt;
    const QSet<WId> inside = trayHostedWindows();
    for (const WId window : own) {
        if (inside.contains(window) && isViewable(window) && pidOfWindow(window) == pid)
            return window;
    }
    return std::nullopt;
}

bool trayIconOfPid(qint64 pid)
{
    return trayIconWindow(pid).has_value();
}

std::optional<WId> openTrayMenu(qint64 pid, int timeoutMs)
{
    const std::optional<WId> icon = trayIconWindow(pid);
    if (!icon)
        return std::nullopt;
    // A menu that is still closing holds the pointer: a click now would only finish closing it.
    if (!waitFor([pid] { return !findPopupMenu(pid); }, timeoutMs))
        return std::nullopt;
    const QRect area = geometry(*icon);
    if (area.isEmpty())
        return std::nullopt;
    // A click that comes a moment after the program handed an address to another program (the
    // help, the support links) can go unanswered; a user clicks again, and so does this.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (!clickAt(area.center(), 3))
            return std::nullopt;
        const int wait = static_cast<int>(std::min<qint64>(3000, timeoutMs - clock.elapsed()));
        if (const std::optional<WId> menu = waitForPopupMenu(pid, std::max(wait, 1)))
            return menu;
    }
    return std::nullopt;
}

bool pressKeys(const QString &keys)
{
    QStringList arguments{u"key"_s, u"--delay"_s, u"30"_s};
    arguments += keys.split(u' ', Qt::SkipEmptyParts);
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

bool doubleClickAt(QPoint point)
{
    return movePointer(point) &&
           runTool(u"xdotool"_s, {u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"50"_s, u"1"_s})
               .has_value();
}

bool dragFromTo(QPoint from, QPoint to, int steps)
{
    if (!movePointer(from) || !runTool(u"xdotool"_s, {u"mousedown"_s, u"1"_s}))
        return false;
    bool ok = true;
    for (int i = 1; i <= steps && ok; ++i)
        ok = movePointer(from + (to - from) * i / steps);
    return runTool(u"xdotool"_s, {u"mouseup"_s, u"1"_s}).has_value() && ok;
}

bool pressButton(int button)
{
    return runTool(u"xdotool"_s, {u"mousedown"_s, QString::number(button)}).has_value();
}

bool releaseButton(int button)
{
    return runTool(u"xdotool"_s, {u"mouseup"_s, QString::number(button)}).has_value();
}

bool activateWindow(WId window, int timeoutMs)
{
    // Without --sync: xdotool would wait for the activation without a limit of its own.
    if (!runTool(u"xdotool"_s, {u"windowactivate"_s, idArgument(window)}))
        return false;
    return waitFor([window] { return activeWindow() == window; }, timeoutMs);
}

} // namespace hanapot::e2e
