#include "waylandpastebackends.h"

#include "platform/portal/remotedesktopkeys.h"
#include "platform/qtclipboard.h"
#include "platform/wayland/waylandclipboard.h"
#include "platform/wayland/waylandglobals.h"
#include "platform/wayland/waylandkeyinjector.h"
#include "platform/wayland/waylandwindowsystem.h"

#include <QGuiApplication>

namespace hanapot::platform {

namespace {

// The toolkit's clipboard on a compositor without data control: the compositor only takes a
// selection from the client that has the keyboard focus, so a copy made while none of our
// windows has it (from the hot key's menu, once it closed) does not reach the clipboard.
class FocusBoundClipboard final : public Clipboard {
public:
    void setText(const QString &text, bool alsoPrimary) override
    {
        if (QGuiApplication::focusWindow() == nullptr)
            qWarning("Hanapot: no window of Hanapot has the focus and the compositor offers no "
                     "data control; the clipboard may keep its old contents");
        m_toolkit.setText(text, alsoPrimary);
    }
    QString text() const override { return m_toolkit.text(); }
    bool hasText() const override { return m_toolkit.hasText(); }
    std::optional<quint64> fetchCount() const override { return m_toolkit.fetchCount(); }

private:
    QtClipboard m_toolkit;
};

} // namespace

std::optional<PasteBackends> createWaylandPasteBackends()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return std::nullopt;
    std::shared_ptr<WaylandConnection> connection = WaylandConnection::open();
    if (!connection) {
        qWarning("Hanapot: could not connect to the Wayland compositor; auto-paste only copies");
        return std::nullopt;
    }
    PasteBackends backends;
    backends.clipboard = WaylandClipboard::create(*connection);
    if (!backends.clipboard)
        backends.clipboard = std::make_unique<FocusBoundClipboard>();
    // HANAPOT_WAYLAND_KEYS=portal passes over a virtual keyboard the compositor offers, for a
    // desktop whose virtual keyboard misbehaves.
    if (qEnvironmentVariable("HANAPOT_WAYLAND_KEYS") != QLatin1String("portal"))
        backends.keyInjector = WaylandKeyInjector::create(*connection);
    // GNOME and KDE offer no virtual keyboard; their keys go through the RemoteDesktop portal,
    // which asks the user the first time keys are wanted. Where the bus has no such portal
    // either, the first paste finds out and leaves the text on the clipboard.
    if (!backends.keyInjector)
        backends.keyInjector = std::make_unique<PortalKeyInjector>();
    // The window the user left: from the compositor's list of windows where it keeps one, else
    // the one the compositor gives the focus back to when ours closes.
    backends.windowSystem = std::make_unique<WaylandWindowSystem>(*connection);
    connection->startEventPump();
    backends.connection = std::move(connection);
    return backends;
}

} // namespace hanapot::platform
