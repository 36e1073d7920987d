#pragma once

#include "platform/clipboard.h"
#include "platform/qtclipboard.h"
#include "platform/x11/xcbutil.h"

#include <QAbstractNativeEventFilter>

namespace hanapot::platform::x11 {

// The toolkit's clipboard, and the X11 view of it that the toolkit does not give: when another
// program asks us, the owner of the CLIPBOARD or PRIMARY selection, for the text. The toolkit
// answers such a request as soon as it has handled it; we count it on its way there.
class X11Clipboard final : public Clipboard, private QAbstractNativeEventFilter {
public:
    // Watches the events of `connection`, which must be the toolkit's own: only the owner of a
    // selection is asked for its contents.
    explicit X11Clipboard(xcb_connection_t *connection);
    X11Clipboard(const X11Clipboard &) = delete;
    X11Clipboard &operator=(const X11Clipboard &) = delete;
    ~X11Clipboard() override;

    void setText(const QString &text, bool alsoPrimary) override;
    QString text() const override;
    bool hasText() const override;
    // Requests for the text itself; a program that only asks which formats we offer (TARGETS)
    // or since when we own the selection (TIMESTAMP) has not fetched anything yet.
    std::optional<quint64> fetchCount() const override;

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    QtClipboard m_toolkit;
    XConnection m_x;
    quint64 m_fetches = 0;
};

} // namespace hanapot::platform::x11
