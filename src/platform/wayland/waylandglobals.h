#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>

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
};

} // namespace hanapot::platform
