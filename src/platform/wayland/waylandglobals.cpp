// The program's connection to the compositor and the globals it offers.
#include "waylandglobals.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <cstring>
#include <wayland-client.h>

namespace hanapot::platform {

void WaylandGlobals::announce(std::uint32_t name, const QByteArray &interface,
                              std::uint32_t version)
{
    const WaylandGlobal global{name, version};
    // The names come from the protocols' own descriptions, where the program has them; the XML
    // of ext-data-control is not in the tree yet, as nothing binds it.
    if (interface == wl_seat_interface.name) {
        // A second seat is left alone: the keys and the selection go to the first one.
        if (!seat.offered())
            seat = global;
    } else if (interface == zwp_virtual_keyboard_manager_v1_interface.name) {
        virtualKeyboardManager = global;
    } else if (interface == zwlr_data_control_manager_v1_interface.name) {
        wlrDataControlManager = global;
    } else if (interface == "ext_data_control_manager_v1") {
        extDataControlManager = global;
    } else if (interface == zwlr_foreign_toplevel_manager_v1_interface.name) {
        foreignToplevelManager = global;
    } else if (interface == xdg_activation_v1_interface.name) {
        xdgActivation = global;
    }
}

void WaylandGlobals::withdraw(std::uint32_t name)
{
    for (WaylandGlobal *global :
         {&seat, &virtualKeyboardManager, &wlrDataControlManager, &extDataControlManager,
          &foreignToplevelManager, &xdgActivation}) {
        if (global->offered() && global->name == name)
            *global = {};
    }
}

WaylandCapabilities capabilitiesOf(const WaylandGlobals &globals)
{
    if (!globals.seat.offered())
        return {};
    return {
        .sendKeys = globals.virtualKeyboardManager.offered(),
        .clipboardWithoutFocus =
            globals.wlrDataControlManager.offered() || globals.extDataControlManager.offered(),
        .targetKnown = globals.foreignToplevelManager.offered(),
    };
}

namespace {

void onGlobal(void *data, wl_registry *, std::uint32_t name, const char *interface,
              std::uint32_t version)
{
    static_cast<WaylandGlobals *>(data)->announce(name, QByteArray(interface), version);
}

void onGlobalRemove(void *data, wl_registry *, std::uint32_t name)
{
    static_cast<WaylandGlobals *>(data)->withdraw(name);
}

const wl_registry_listener registryListener{
    .global = onGlobal,
    .global_remove = onGlobalRemove,
};

} // namespace

void WaylandConnection::DisplayCloser::operator()(wl_display *display) const
{
    wl_display_disconnect(display);
}

void WaylandConnection::RegistryDestroyer::operator()(wl_registry *registry) const
{
    wl_registry_destroy(registry);
}

WaylandConnection::~WaylandConnection() = default;

void WaylandConnection::startEventPump()
{
    if (m_notifier || broken())
        return;
    m_pumpContext = std::make_unique<QObject>();
    m_notifier =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display()), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_pumpContext.get(),
                     [this] { readAndDispatch(); });
    // Requests made from a slot are sent before the loop sleeps, as the toolkit does with its
    // own connection; events already read are dispatched then too.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_pumpContext.get(),
                         [this] {
                             if (broken())
                                 return;
                             wl_display_dispatch_pending(display());
                             flush();
                         });
    }
    flush();
}

void WaylandConnection::readAndDispatch()
{
    if (broken()) {
        m_notifier->setEnabled(false);
        return;
    }
    wl_display *const d = display();
    // Events another read queued already are dispatched first; then the socket is read (the
    // notifier says it has data, so this does not block) and what came is dispatched.
    while (wl_display_prepare_read(d) != 0) {
        if (wl_display_dispatch_pending(d) < 0)
            break;
    }
    if (wl_display_read_events(d) < 0 || wl_display_dispatch_pending(d) < 0 || broken())
        m_notifier->setEnabled(false);
    else
        flush();
}

bool WaylandConnection::roundTrip()
{
    if (broken())
        return false;
    return wl_display_roundtrip(display()) >= 0 && !broken();
}

void WaylandConnection::flush()
{
    if (!broken())
        wl_display_flush(display());
}

bool WaylandConnection::broken() const
{
    const int error = wl_display_get_error(display());
    if (error == 0)
        return false;
    if (!m_reportedBroken) {
        m_reportedBroken = true;
        qWarning("Hanapot: the connection to the Wayland compositor broke (%s); keys and the "
                 "clipboard go through the toolkit alone from now on",
                 std::strerror(error));
    }
    return true;
}

std::unique_ptr<WaylandConnection> WaylandConnection::open(const char *socketName)
{
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection);
    connection->m_display.reset(wl_display_connect(socketName));
    if (!connection->m_display)
        return nullptr;
    connection->m_registry.reset(wl_display_get_registry(connection->display()));
    if (!connection->m_registry)
        return nullptr;
    // The listener's data is the globals inside the connection, which does not move: it is
    // only ever held by the pointer returned here.
    wl_registry_add_listener(connection->registry(), &registryListener, &connection->m_globals);
    // One round trip: the compositor sends every global before it answers it.
    if (wl_display_roundtrip(connection->display()) < 0)
        return nullptr;
    return connection;
}

} // namespace hanapot::platform
