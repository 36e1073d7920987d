#include "waylandclipboard.h"

#include "platform/wayland/waylandglobals.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

namespace hanapot::platform {

namespace {

// The names programs ask for plain text by: the MIME type of Wayland programs, and the X11
// target names that XWayland's programs and older toolkits still use.
constexpr const char *TextTypes[] = {
    "text/plain;charset=utf-8", "UTF8_STRING", "TEXT", "STRING", "text/plain",
};

// Writes what the pipe takes now, without waiting for the reader. A reader that went away
// raises SIGPIPE, which would end the program: it is held back for the write and taken off if
// the write raised it. The count of bytes written, or -1 when the pipe is no use any more.
qsizetype writeSome(int fd, const char *data, qsizetype size)
{
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    ssize_t written = 0;
    do {
        written = write(fd, data, static_cast<std::size_t>(size));
    } while (written < 0 && errno == EINTR);
    const int error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        const timespec noWait{};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (written >= 0)
        return written;
    return error == EAGAIN || error == EWOULDBLOCK ? 0 : -1;
}

} // namespace

struct WaylandClipboard::Offer final {
    WaylandClipboard *owner = nullptr;
    zwlr_data_control_source_v1 *source = nullptr;
    QByteArray bytes;

    Offer() = default;
    Offer(const Offer &) = delete;
    Offer &operator=(const Offer &) = delete;
    ~Offer()
    {
        if (source != nullptr)
            zwlr_data_control_source_v1_destroy(source);
    }
};

// The rest of a text that did not fit into the pipe at once: written as the pipe takes it.
class WaylandClipboard::PendingWrite final {
public:
    PendingWrite(WaylandClipboard &owner, int fd, QByteArray bytes, qsizetype done)
        : m_owner(owner), m_fd(fd), m_bytes(std::move(bytes)), m_done(done),
          m_notifier(fd, QSocketNotifier::Write)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_owner.m_context,
                         [this] { writeOn(); });
    }
    PendingWrite(const PendingWrite &) = delete;
    PendingWrite &operator=(const PendingWrite &) = delete;
    ~PendingWrite() { close(m_fd); }

private:
    void writeOn()
    {
        const qsizetype written =
            writeSome(m_fd, m_bytes.constData() + m_done, m_bytes.size() - m_done);
        if (written >= 0)
            m_done += written;
        if (written < 0 || m_done == m_bytes.size()) {
            m_notifier.setEnabled(false);
            // Not from inside the notifier's own signal.
            QMetaObject::invokeMethod(
                &m_owner.m_context, [owner = &m_owner, self = this] { owner->forgetWrite(self); },
                Qt::QueuedConnection);
        }
    }

    WaylandClipboard &m_owner;
    int m_fd;
    QByteArray m_bytes;
    qsizetype m_done;
    QSocketNotifier m_notifier;
};

namespace {

void onSend(void *data, zwlr_data_control_source_v1 *, const char *, std::int32_t fd)
{
    const auto *offer = static_cast<WaylandClipboard::Offer *>(data);
    offer->owner->serve(offer->bytes, fd);
}

void onCancelled(void *data, zwlr_data_control_source_v1 *)
{
    auto *offer = static_cast<WaylandClipboard::Offer *>(data);
    offer->owner->cancel(offer);
}

const zwlr_data_control_source_v1_listener sourceListener{
    .send = onSend,
    .cancelled = onCancelled,
};

// The device tells of every selection, ours and others'. We only need to know when another
// program takes ours over, which the source's cancellation tells: the offers are let go of.
void onDataOffer(void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *) {}

void onSelection(void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer)
{
    if (offer != nullptr)
        zwlr_data_control_offer_v1_destroy(offer);
}

void onFinished(void *data, zwlr_data_control_device_v1 *)
{
    static_cast<WaylandClipboard *>(data)->deviceFinished();
}

const zwlr_data_control_device_v1_listener deviceListener{
    .data_offer = onDataOffer,
    .selection = onSelection,
    .finished = onFinished,
    .primary_selection = onSelection,
};

} // namespace

std::unique_ptr<WaylandClipboard> WaylandClipboard::create(WaylandConnection &connection)
{
    const WaylandGlobals &globals = connection.globals();
    if (!globals.seat.offered() || !globals.wlrDataControlManager.offered() || connection.broken())
        return nullptr;
    std::unique_ptr<WaylandClipboard> clipboard(new WaylandClipboard(connection));
    clipboard->m_seat = static_cast<wl_seat *>(
        wl_registry_bind(connection.registry(), globals.seat.name, &wl_seat_interface, 1));
    clipboard->m_manager = static_cast<zwlr_data_control_manager_v1 *>(
        wl_registry_bind(connection.registry(), globals.wlrDataControlManager.name,
                         &zwlr_data_control_manager_v1_interface,
                         std::min<std::uint32_t>(globals.wlrDataControlManager.version, 2)));
    clipboard->m_device =
        zwlr_data_control_manager_v1_get_data_device(clipboard->m_manager, clipboard->m_seat);
    zwlr_data_control_device_v1_add_listener(clipboard->m_device, &deviceListener, clipboard.get());
    if (!connection.roundTrip())
        return nullptr;
    return clipboard;
}

WaylandClipboard::WaylandClipboard(WaylandConnection &connection) : m_connection(connection) {}

WaylandClipboard::~WaylandClipboard()
{
    m_writes.clear();
    m_clipboard.reset();
    m_primary.reset();
    if (m_device != nullptr)
        zwlr_data_control_device_v1_destroy(m_device);
    if (m_manager != nullptr)
        zwlr_data_control_manager_v1_destroy(m_manager);
    if (m_seat != nullptr)
        wl_seat_destroy(m_seat);
    m_connection.flush();
}

std::unique_ptr<WaylandClipboard::Offer> WaylandClipboard::offer(const QByteArray &bytes)
{
    auto offer = std::make_unique<Offer>();
    offer->owner = this;
    offer->bytes = bytes;
    offer->source = zwlr_data_control_manager_v1_create_data_source(m_manager);
    for (const char *type : TextTypes)
        zwlr_data_control_source_v1_offer(offer->source, type);
    zwlr_data_control_source_v1_add_listener(offer->source, &sourceListener, offer.get());
    return offer;
}

void WaylandClipboard::setText(const QString &text, bool alsoPrimary)
{
    if (m_device == nullptr || m_connection.broken()) {
        qWarning("Hanapot: the compositor no longer lets Hanapot set the clipboard; the text was "
                 "not copied");
        return;
    }
    const QByteArray bytes = text.toUtf8();
    // A source serves one selection only; the one it replaces is let go of after.
    std::unique_ptr<Offer> clipboard = offer(bytes);
    zwlr_data_control_device_v1_set_selection(m_device, clipboard->source);
    m_clipboard = std::move(clipboard);
    if (alsoPrimary && zwlr_data_control_device_v1_get_version(m_device) >=
                           ZWLR_DATA_CONTROL_DEVICE_V1_SET_PRIMARY_SELECTION_SINCE_VERSION) {
        std::unique_ptr<Offer> primary = offer(bytes);
        zwlr_data_control_device_v1_set_primary_selection(m_device, primary->source);
        m_primary = std::move(primary);
    }
    m_text = text;
    m_connection.flush();
}

QString WaylandClipboard::text() const
{
    if (m_clipboard)
        return m_text;
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

bool WaylandClipboard::hasText() const
{
    if (m_clipboard)
        return true;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr && data->hasText();
}

std::optional<quint64> WaylandClipboard::fetchCount() const
{
    return m_fetches;
}

void WaylandClipboard::serve(const QByteArray &bytes, int fd)
{
    ++m_fetches;
    // The reader may be slow or gone: the event loop must not wait for it.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const qsizetype written = writeSome(fd, bytes.constData(), bytes.size());
    if (written < 0 || written == bytes.size()) {
        close(fd);
        return;
    }
    m_writes.push_back(std::make_unique<PendingWrite>(*this, fd, bytes, written));
}

void WaylandClipboard::cancel(Offer *offer)
{
    // Another program took the selection over; the source is spent.
    if (m_clipboard.get() == offer)
        m_clipboard.reset();
    else if (m_primary.get() == offer)
        m_primary.reset();
}

void WaylandClipboard::deviceFinished()
{
    qWarning("Hanapot: the compositor withdrew the clipboard from Hanapot");
    m_clipboard.reset();
    m_primary.reset();
    zwlr_data_control_device_v1_destroy(m_device);
    m_device = nullptr;
}

void WaylandClipboard::forgetWrite(PendingWrite *write)
{
    std::erase_if(m_writes, [write](const auto &pending) { return pending.get() == write; });
}

} // namespace hanapot::platform
