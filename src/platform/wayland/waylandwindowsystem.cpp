#include "waylandwindowsystem.h"

#include "core/eventloopwait.h"
#include "platform/wayland/waylandglobals.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>
#include <span>
#include <wayland-client.h>

namespace hanapot::platform {

namespace {

// The protocol's version this code speaks: the parent event came with 3.
constexpr std::uint32_t ForeignToplevelVersion = 3;

unsigned long long number(NativeWindow window)
{
    return window;
}

} // namespace

// One window as the compositor lists it: the proxy, and what its events need to find their way.
// The proxy is destroyed with it.
struct WaylandWindowSystem::Handle final {
    Handle(WaylandWindowSystem *ownedBy, NativeWindow number,
           zwlr_foreign_toplevel_handle_v1 *handle)
        : owner(ownedBy), window(number), proxy(handle)
    {
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { zwlr_foreign_toplevel_handle_v1_destroy(proxy); }

    WaylandWindowSystem *const owner;
    const NativeWindow window;
    zwlr_foreign_toplevel_handle_v1 *const proxy;
};

struct WaylandWindowSystem::Events final {
    static Handle &handleOf(void *data) { return *static_cast<Handle *>(data); }

    static void title(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *title)
    {
        Handle &h = handleOf(data);
        h.owner->m_tracker.setTitle(h.window, QString::fromUtf8(title));
    }

    static void appId(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *appId)
    {
        Handle &h = handleOf(data);
        h.owner->m_tracker.setAppId(h.window, QString::fromUtf8(appId));
    }

    static void state(void *data, zwlr_foreign_toplevel_handle_v1 *, wl_array *states)
    {
        bool activated = false;
        bool minimised = false;
        const auto *first = static_cast<const std::uint32_t *>(states->data);
        const std::size_t count = states->size / sizeof(std::uint32_t);
        for (const std::uint32_t state : std::span(first, count)) {
            activated = activated || state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
            minimised = minimised || state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED;
        }
        Handle &h = handleOf(data);
        h.owner->m_tracker.setState(h.window, activated, minimised);
    }

    static void done(void *data, zwlr_foreign_toplevel_handle_v1 *)
    {
        Handle &h = handleOf(data);
        h.owner->m_tracker.done(h.window);
    }

    static void closed(void *data, zwlr_foreign_toplevel_handle_v1 *)
    {
        // The compositor sends nothing more for it; the handle is destroyed with its entry.
        Handle &h = handleOf(data);
        h.owner->forget(h.window);
    }

    // Outputs and parents do not matter to the choice of the window.
    static void output(void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {}
    static void parent(void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *)
    {
    }

    static constexpr zwlr_foreign_toplevel_handle_v1_listener handleListener{
        .title = title,
        .app_id = appId,
        .output_enter = output,
        .output_leave = output,
        .state = state,
        .done = done,
        .closed = closed,
        .parent = parent,
    };

    static void toplevel(void *data, zwlr_foreign_toplevel_manager_v1 *,
                         zwlr_foreign_toplevel_handle_v1 *proxy)
    {
        auto *owner = static_cast<WaylandWindowSystem *>(data);
        const NativeWindow window = owner->m_tracker.add();
        auto handle = std::make_unique<Handle>(owner, window, proxy);
        zwlr_foreign_toplevel_handle_v1_add_listener(proxy, &handleListener, handle.get());
        owner->m_handles.emplace(window, std::move(handle));
    }

    static void finished(void *data, zwlr_foreign_toplevel_manager_v1 *manager)
    {
        // The compositor stopped listing its windows and has destroyed the manager on its side.
        auto *owner = static_cast<WaylandWindowSystem *>(data);
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        owner->m_manager = nullptr;
        qWarning("Hanapot: the compositor no longer lists its windows; the focus goes back to the "
                 "previous window only when ours closes");
    }

    static constexpr zwlr_foreign_toplevel_manager_v1_listener managerListener{
        .toplevel = toplevel,
        .finished = finished,
    };
};

QString WaylandWindowSystem::ownAppId()
{
    QString desktopFile = QGuiApplication::desktopFileName();
    if (!desktopFile.isEmpty()) {
        if (desktopFile.endsWith(QLatin1String(".desktop")))
            desktopFile.chop(8);
        return desktopFile;
    }
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    QStringList domain = QCoreApplication::organizationDomain().split(u'.', Qt::SkipEmptyParts);
    if (domain.isEmpty())
        return base;
    std::reverse(domain.begin(), domain.end());
    domain.append(base);
    return domain.join(u'.');
}

WaylandWindowSystem::WaylandWindowSystem(WaylandConnection &connection, const QString &ownAppId)
    : m_connection(connection), m_tracker(ownAppId)
{
    const WaylandGlobals &globals = connection.globals();
    // Activating a window needs a seat to give it the focus of.
    if (!connection.capabilities().targetKnown || connection.broken())
        return;
    // HANAPOT_WAYLAND_TARGET=focus-return leaves the compositor's list alone and counts on the
    // focus coming back, as on GNOME, for a compositor whose list misleads.
    if (qEnvironmentVariable("HANAPOT_WAYLAND_TARGET") == QLatin1String("focus-return")) {
        qInfo("Hanapot: the window to paste into is the one the focus returns to");
        return;
    }
    m_seat = static_cast<wl_seat *>(
        wl_registry_bind(connection.registry(), globals.seat.name, &wl_seat_interface, 1));
    m_manager = static_cast<zwlr_foreign_toplevel_manager_v1 *>(
        wl_registry_bind(connection.registry(), globals.foreignToplevelManager.name,
                         &zwlr_foreign_toplevel_manager_v1_interface,
                         std::min(globals.foreignToplevelManager.version, ForeignToplevelVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &Events::managerListener, this);
    // The compositor lists every window it has before it answers: they are known from here on.
    connection.roundTrip();
    connection.startEventPump();
}

WaylandWindowSystem::~WaylandWindowSystem()
{
    m_handles.clear();
    if (m_manager != nullptr) {
        zwlr_foreign_toplevel_manager_v1_stop(m_manager);
        zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
    }
    if (m_seat != nullptr)
        wl_seat_destroy(m_seat);
    m_connection.flush();
}

void WaylandWindowSystem::forget(NativeWindow window)
{
    m_tracker.close(window);
    m_handles.erase(window);
}

void WaylandWindowSystem::catchUp()
{
    if (m_manager != nullptr)
        m_connection.roundTrip();
}

std::optional<NativeWindow> WaylandWindowSystem::previousWindow()
{
    if (!listsWindows())
        return WindowBeforeOurs;
    catchUp();
    return m_tracker.previousWindow();
}

std::optional<NativeWindow> WaylandWindowSystem::currentWindow()
{
    if (!listsWindows())
        return WindowBeforeOurs;
    // The hot key may come before the event loop has read the latest change of the focus.
    catchUp();
    return m_tracker.currentWindow();
}

bool WaylandWindowSystem::canTakePaste(NativeWindow window)
{
    if (!listsWindows())
        return window == WindowBeforeOurs;
    catchUp();
    return m_tracker.canTakePaste(window);
}

bool WaylandWindowSystem::activate(NativeWindow window, int timeoutMs)
{
    if (!listsWindows()) {
        if (window != WindowBeforeOurs)
            return false;
        // The compositor hands the focus back once our windows let it go.
        const auto released = [] { return QGuiApplication::focusWindow() == nullptr; };
        if (pollRunningEventLoop(released, timeoutMs, 2) == WaitResult::Done)
            return true;
        qWarning("Hanapot: the program's window kept the focus for %d ms; nothing is pasted",
                 timeoutMs);
        return false;
    }
    catchUp();
    const auto handle = m_handles.find(window);
    if (handle == m_handles.end() || !m_tracker.exists(window)) {
        qWarning("Hanapot: window %llu has gone; nothing is pasted", number(window));
        return false;
    }
    if (!m_tracker.isActivated(window)) {
        zwlr_foreign_toplevel_handle_v1_activate(handle->second->proxy, m_seat);
        m_connection.flush();
    }
    // The answer comes as the window's new state, read by the event pump; a window that closes
    // meanwhile ends the wait as well.
    const auto settled = [this, window] {
        return m_tracker.isActivated(window) || !m_tracker.exists(window) || m_connection.broken();
    };
    if (pollRunningEventLoop(settled, timeoutMs, 2) == WaitResult::Done &&
        m_tracker.isActivated(window))
        return true;
    qWarning("Hanapot: window %llu did not become active within %d ms; nothing is pasted",
             number(window), timeoutMs);
    return false;
}

bool WaylandWindowSystem::isActive(NativeWindow window)
{
    if (!listsWindows())
        return window == WindowBeforeOurs && QGuiApplication::focusWindow() == nullptr;
    catchUp();
    return m_tracker.isActivated(window);
}

std::optional<QPoint> WaylandWindowSystem::pointerPosition()
{
    return std::nullopt;
}

std::optional<WindowClass> WaylandWindowSystem::windowClass(NativeWindow window)
{
    if (!listsWindows())
        return std::nullopt;
    const std::optional<QString> appId = m_tracker.appId(window);
    if (!appId || appId->isEmpty())
        return std::nullopt;
    // An app_id is one name where X11 gives two: a rule may name either.
    return WindowClass{*appId, *appId};
}

} // namespace hanapot::platform
