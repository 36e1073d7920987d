#pragma once

#include "platform/clipboard.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;

namespace hanapot::platform {

class WaylandConnection;

// The clipboard and the primary selection through wlr-data-control, on the program's own
// connection: unlike the toolkit's clipboard it works while no window of ours has the focus,
// which is when the program copies for an auto-paste. We offer the text as UTF-8 and serve every
// program that asks for it, for as long as it stays the selection.
class WaylandClipboard final : public Clipboard {
public:
    // Null when the compositor offers no seat or no data control. The connection must outlive
    // the clipboard, and its events must be pumped (WaylandConnection::startEventPump) for
    // other programs to get the text.
    static std::unique_ptr<WaylandClipboard> create(WaylandConnection &connection);

    WaylandClipboard(const WaylandClipboard &) = delete;
    WaylandClipboard &operator=(const WaylandClipboard &) = delete;
    ~WaylandClipboard() override;

    // The primary selection is set too where the compositor's data control has one (version 2).
    void setText(const QString &text, bool alsoPrimary) override;
    // Our text while it is the clipboard; after another program took the clipboard, the
    // toolkit's view of it.
    QString text() const override;
    bool hasText() const override;
    // Every request for the text of the clipboard or the primary selection.
    std::optional<quint64> fetchCount() const override;

    // One selection we offer (the clipboard or the primary selection): the source the
    // compositor asks for the text. Public for the protocol's listeners.
    struct Offer;
    // The compositor's requests and news, from the listeners.
    void serve(const QByteArray &bytes, int fd);
    void cancel(Offer *offer);
    void deviceFinished();

private:
    class PendingWrite;

    WaylandClipboard(WaylandConnection &connection);
    std::unique_ptr<Offer> offer(const QByteArray &bytes);
    void forgetWrite(PendingWrite *write);

    WaylandConnection &m_connection;
    wl_seat *m_seat = nullptr;
    zwlr_data_control_manager_v1 *m_manager = nullptr;
    zwlr_data_control_device_v1 *m_device = nullptr;
    std::unique_ptr<Offer> m_clipboard;
    std::unique_ptr<Offer> m_primary;
    QString m_text;
    quint64 m_fetches = 0;
    // Texts too long for the pipe at once, written on as the reader takes them in.
    std::vector<std::unique_ptr<PendingWrite>> m_writes;
    QObject m_context;
};

} // namespace hanapot::platform
