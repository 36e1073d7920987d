#pragma once

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <memory>

class QSocketNotifier;

struct wl_display;
struct wl_registry;

namespace hanapot::platform {

// One global the compositor offers: the name to bind it by and the highest version it speaks.
// A version of 0 means it is not offered.
struct WaylandGlobal final {
    std::uint32_t name = 0;
    std::uint32_t version = 0;

    bool offered() const { return version > 0; }
    friend bool operator==(const WaylandGlobal &, const WaylandGlobal &) = default;
};

// The globals the program's backends are built on, as the compositor announced them.
struct WaylandGlobals final {
    WaylandGlobal seat;                   // wl_seat (the first one: the program serves one seat)
    WaylandGlobal virtualKeyboardManager; // zwp_virtual_keyboard_manager_v1
    WaylandGlobal wlrDataControlManager;  // zwlr_data_control_manager_v1
    WaylandGlobal extDataControlManager;  // ext_data_control_manager_v1
    WaylandGlobal foreignToplevelManager; // zwlr_foreign_toplevel_manager_v1
    WaylandGlobal xdgActivation;          // xdg_activation_v1

    // Records a global of the registry; those the program has no use for are passed over.
    void announce(std::uint32_t name, const QByteArray &interface, std::uint32_t version);
    // Forgets a global the compositor withdrew.
    void withdraw(std::uint32_t name);
};

// What a Wayland session lets the program do beyond its own windows. Every capability needs a
// seat: keys, the selection and the activation of a window all belong to one.
struct WaylandCapabilities final {
    bool sendKeys = false;              // keys into the window that has the focus
    bool clipboardWithoutFocus = false; // set the clipboard while no window of ours has the focus
    bool targetKnown = false;           // know which window was active, and activate it again

    friend bool operator==(const WaylandCapabilities &, const WaylandCapabilities &) = default;
};

WaylandCapabilities capabilitiesOf(const WaylandGlobals &globals);

// The program's own connection to the compositor, beside the toolkit's: the protocols it needs
// for pasting into other programs are ones Qt does not speak. The registry is read once, on
// connecting, and kept so that the backends can bind the globals they need.
class WaylandConnection final {
public:
    // Connects to the compositor WAYLAND_DISPLAY names (or `socketName` when given) and reads
    // its globals; null when there is no compositor to connect to or the connection broke.
    static std::unique_ptr<WaylandConnection> open(const char *socketName = nullptr);

    WaylandConnection(const WaylandConnection &) = delete;
    WaylandConnection &operator=(const WaylandConnection &) = delete;
    ~WaylandConnection();

    wl_display *display() const { return m_display.get(); }
    wl_registry *registry() const { return m_registry.get(); }
    const WaylandGlobals &globals() const { return m_globals; }
    WaylandCapabilities capabilities() const { return capabilitiesOf(m_globals); }

    // From now on the compositor's events are read and dispatched from the event loop of the
    // calling thread, and the requests made meanwhile are sent before the loop sleeps. Until
    // then (and in a program without an event loop) roundTrip() is the only way events arrive.
    void startEventPump();
    // Sends the requests made so far and dispatches every event the compositor sent in answer.
    // False once the connection has broken.
    bool roundTrip();
    // Sends the requests made so far without waiting for an answer.
    void flush();
    // True once the compositor closed the connection or reported a protocol error; nothing sent
    // after that arrives. The reason was logged once.
    bool broken() const;

private:
    struct DisplayCloser final {
        void operator()(wl_display *display) const;
    };
    struct RegistryDestroyer final {
        void operator()(wl_registry *registry) const;
    };

    WaylandConnection() = default;

    // The registry is destroyed before the display it lives on is closed.
    std::unique_ptr<wl_display, DisplayCloser> m_display;
    std::unique_ptr<wl_registry, RegistryDestroyer> m_registry;
    WaylandGlobals m_globals;
    // The event pump: reads when the socket has data, flushes before the loop sleeps. Declared
    // after the display, so that it goes first.
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QObject> m_pumpContext;
    mutable bool m_reportedBroken = false;

    void readAndDispatch();
};

} // namespace hanapot::platform
