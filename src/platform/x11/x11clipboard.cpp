/*
 * Passes text reading and writing on to the toolkit's clipboard, and counts requests from other
 * clients for the text of the primary selection or the clipboard through a native event filter
 * installed for the object's lifetime. Requests for TARGETS or TIMESTAMP are not counted, and the
 * filter never consumes an event, so the toolkit still answers each request.
 */
#include "x11clipboard.h"

#include <QCoreApplication>

namespace hanapot::platform::x11 {

X11Clipboard::X11Clipboard(xcb_connection_t *connection) : m_x(connection)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Clipboard::~X11Clipboard()
{
    // The application may already be gone at destruction; then there is no filter to remove.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void X11Clipboard::setText(const QString &text, bool alsoPrimary)
{
    m_toolkit.setText(text, alsoPrimary);
}

QString X11Clipboard::text() const
{
    return m_toolkit.text();
}

bool X11Clipboard::hasText() const
{
    return m_toolkit.hasText();
}

std::optional<quint64> X11Clipboard::fetchCount() const
{
    return m_fetches;
}

bool X11Clipboard::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Clearing the top bit also matches events another client relayed with SendEvent.
    if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST)
        return false;
    const auto *request = static_cast<const xcb_selection_request_event_t *>(message);
    const bool ourSelection =
        request->selection == XCB_ATOM_PRIMARY || request->selection == m_x.atom(Atom::Clipboard);
    const bool forTheText =
        request->target != m_x.atom(Atom::Targets) && request->target != m_x.atom(Atom::Timestamp);
    if (ourSelection && forTheText)
        ++m_fetches;
    // The toolkit answers it.
    return false;
}

} // namespace hanapot::platform::x11
