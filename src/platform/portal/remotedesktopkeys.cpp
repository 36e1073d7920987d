#include "remotedesktopkeys.h"

#include "core/eventloopwait.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {

namespace {

const QString Service = u"org.freedesktop.portal.Desktop"_s;
const QString DesktopPath = u"/org/freedesktop/portal/desktop"_s;
const QString RemoteDesktopInterface = u"org.freedesktop.portal.RemoteDesktop"_s;
const QString RequestInterface = u"org.freedesktop.portal.Request"_s;
const QString SessionInterface = u"org.freedesktop.portal.Session"_s;

// A call of the portal answers at once and the answer of a request that asks the user nothing
// follows it closely; only the consent waits on the user, who may first read the dialog.
constexpr int StepTimeoutMs = 5000;
constexpr int ConsentTimeoutMs = 60000;
constexpr int ProbeTimeoutMs = 3000;

// The device types of SelectDevices and of the answer to Start.
constexpr uint KeyboardDevice = 1;

// The answer codes of a request.
constexpr uint Granted = 0;
constexpr uint Cancelled = 1;

// Key states of NotifyKeyboardKeysym.
constexpr uint Released = 0;
constexpr uint Pressed = 1;

// The last element of a request's or session's object path; unique within the program, which is
// all the portal asks (it puts the caller's bus name before it).
QString nextToken()
{
    static std::atomic<int> counter{0};
    return u"hanapot%1"_s.arg(++counter);
}

// The portal puts a request (and a session) on a path made of the caller's unique bus name and
// the token the caller chose, so the caller can listen for the answer before it asks: an answer
// sent before the call returns would otherwise be lost.
QString portalPath(const QDBusConnection &bus, const QString &kind, const QString &token)
{
    QString sender = bus.baseService();
    if (sender.startsWith(u':'))
        sender.remove(0, 1);
    sender.replace(u'.', u'_');
    return u"%1/%2/%3/%4"_s.arg(DesktopPath, kind, sender, token);
}

bool meansNoPortal(const QDBusError &error)
{
    switch (error.type()) {
    // No session bus at all (a bare compositor): no portal either.
    case QDBusError::Disconnected:
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return true;
    default:
        return false;
    }
}

// Waits with the event loop running until every call has its reply. False when the time ran out
// or the program is ending.
bool waitForReplies(const QList<QDBusPendingCall> &calls, int timeoutMs)
{
    const auto finished = [&calls] {
        return std::all_of(calls.cbegin(), calls.cend(),
                           [](const QDBusPendingCall &call) { return call.isFinished(); });
    };
    return pollRunningEventLoop(finished, timeoutMs) == WaitResult::Done;
}

// The session handle of CreateSession's answer: an object path by the documentation, a string
// from the portal itself.
QString sessionHandleOf(const QVariantMap &results)
{
    const QVariant handle = results.value(u"session_handle"_s);
    if (handle.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return handle.value<QDBusObjectPath>().path();
    return handle.toString();
}

} // namespace

PortalKeyInjector::PortalKeyInjector(QDBusConnection bus) : m_bus(std::move(bus)) {}

PortalKeyInjector::~PortalKeyInjector()
{
    if (hasSession())
        closeSession(m_session);
}

std::optional<quint32> PortalKeyInjector::keysymForVirtualKey(quint8 virtualKey)
{
    switch (virtualKey) {
    case vk::Return:
        return 0xff0d; // Return
    case vk::Shift:
        return 0xffe1; // Shift_L
    case vk::Control:
        return 0xffe3; // Control_L
    case vk::Menu:
        return 0xffe9; // Alt_L
    case vk::Insert:
        return 0xff63; // Insert
    case vk::V:
        return 0x0076; // v
    case vk::F9:
        return 0xffc6; // F9
    default:
        return std::nullopt;
    }
}

bool PortalKeyInjector::available() const
{
    return !m_refused && m_lastFailure != Failure::NoPortal;
}

bool PortalKeyInjector::prepare()
{
    if (hasSession())
        return true;
    if (m_refused) {
        fail(Failure::Refused);
        return false;
    }
    if (m_busy) {
        fail(Failure::Busy);
        return false;
    }
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    if (!openSession())
        return false;
    fail(Failure::None);
    return true;
}

bool PortalKeyInjector::send(const QList<KeyStroke> &strokes)
{
    // Every key is looked up before the user is asked anything or the first key is sent.
    QList<quint32> keysyms;
    for (const KeyStroke &stroke : strokes) {
        const std::optional<quint32> keysym = keysymForVirtualKey(stroke.virtualKey);
        if (!keysym) {
            qWarning("Hanapot: virtual key 0x%02x has no keysym; no keys were sent",
                     stroke.virtualKey);
            fail(Failure::Failed);
            return false;
        }
        keysyms.append(*keysym);
    }
    if (m_refused) {
        fail(Failure::Refused);
        return false;
    }
    // The waits below run the event loop, in which another paste may begin: it must not ask the
    // user a second time nor mix its keys into these.
    if (m_busy) {
        fail(Failure::Busy);
        return false;
    }
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });

    if (!hasSession() && !openSession())
        return false;

    QList<QDBusPendingCall> calls;
    for (qsizetype i = 0; i < keysyms.size(); ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            Service, DesktopPath, RemoteDesktopInterface, u"NotifyKeyboardKeysym"_s);
        call.setArguments({QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap(),
                           static_cast<int>(keysyms[i]), strokes[i].keyUp ? Released : Pressed});
        calls.append(m_bus.asyncCall(call, StepTimeoutMs));
    }
    if (!waitForReplies(calls, StepTimeoutMs + 1000)) {
        fail(Failure::Failed);
        return false;
    }
    for (const QDBusPendingCall &call : std::as_const(calls)) {
        if (call.isError()) {
            // Most likely the portal ended the session before its Closed reached us; the next
            // paste starts a new one.
            qWarning("Hanapot: the portal refused a key (%s)",
                     qUtf8Printable(call.error().message()));
            forgetSession();
            fail(meansNoPortal(call.error()) ? Failure::NoPortal : Failure::Failed);
            return false;
        }
    }
    fail(Failure::None);
    return true;
}

bool PortalKeyInjector::waitForModifiersReleased(int timeoutMs)
{
    Q_UNUSED(timeoutMs)
    return true;
}

bool PortalKeyInjector::openSession()
{
    const QString sessionToken = nextToken();
    const std::optional<Answer> created =
        request(u"CreateSession"_s, {}, {{u"session_handle_token"_s, sessionToken}}, StepTimeoutMs);
    if (!created || !granted(*created, "made no remote desktop session"))
        return false;
    QString session = sessionHandleOf(created->results);
    if (session.isEmpty())
        session = portalPath(m_bus, u"session"_s, sessionToken);

    m_pendingSession = session;
    m_pendingClosed = false;
    listenForClosed(session, true);
    const bool started = selectAndStart(session);
    const bool closedMeanwhile = std::exchange(m_pendingClosed, false);
    m_pendingSession.clear();
    if (!started) {
        listenForClosed(session, false);
        if (!closedMeanwhile)
            closeSession(session);
        return false;
    }
    m_session = session;
    return true;
}

bool PortalKeyInjector::selectAndStart(const QString &session)
{
    const QVariant handle = QVariant::fromValue(QDBusObjectPath(session));
    const std::optional<Answer> selected =
        request(u"SelectDevices"_s, {handle}, {{u"types"_s, KeyboardDevice}}, StepTimeoutMs);
    if (!selected || !granted(*selected, "did not take the keyboard for the session"))
        return false;
    // Here the desktop asks the user. The program has no window of its own to name as the
    // dialog's parent: the paste comes from a menu that has already closed.
    const std::optional<Answer> started =
        request(u"Start"_s, {handle, QString()}, {}, ConsentTimeoutMs);
    if (!started || !granted(*started, "did not start the remote desktop session"))
        return false;
    // The user may have agreed to other devices and not to the keyboard.
    const QVariant devices = started->results.value(u"devices"_s);
    if (devices.isValid() && (devices.toUInt() & KeyboardDevice) == 0) {
        refuse();
        return false;
    }
    return true;
}

std::optional<PortalKeyInjector::Answer>
PortalKeyInjector::request(const QString &method, const QVariantList &leadingArguments,
                           QVariantMap options, int timeoutMs)
{
    const QString token = nextToken();
    options.insert(u"handle_token"_s, token);
    m_requestPaths = {portalPath(m_bus, u"request"_s, token)};
    m_answer.reset();
    const auto listen = [this](const QString &path, bool on) {
        if (on) {
            m_bus.connect(Service, path, RequestInterface, u"Response"_s, this,
                          SLOT(takeResponse(QDBusMessage)));
        } else {
            m_bus.disconnect(Service, path, RequestInterface, u"Response"_s, this,
                             SLOT(takeResponse(QDBusMessage)));
        }
    };
    listen(m_requestPaths.front(), true);
    const auto stopListening = qScopeGuard([this, &listen] {
        for (const QString &path : std::as_const(m_requestPaths))
            listen(path, false);
        m_requestPaths.clear();
    });

    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, DesktopPath, RemoteDesktopInterface, method);
    call.setArguments(QVariantList(leadingArguments) << options);
    const QDBusPendingReply<QDBusObjectPath> reply = m_bus.asyncCall(call, StepTimeoutMs);
    if (!waitForReplies({reply}, StepTimeoutMs + 1000)) {
        fail(Failure::Failed);
        return std::nullopt;
    }
    if (reply.isError()) {
        const bool noPortal = meansNoPortal(reply.error());
        qWarning("Hanapot: the portal refused %s (%s)", qUtf8Printable(method),
                 qUtf8Printable(reply.error().message()));
        fail(noPortal ? Failure::NoPortal : Failure::Failed);
        return std::nullopt;
    }
    // A portal older than the path rule names another path; its answer comes there.
    const QString handle = reply.value().path();
    if (!m_requestPaths.contains(handle)) {
        m_requestPaths.append(handle);
        listen(handle, true);
    }

    // A session the portal closed meanwhile will get no answer.
    const auto answered = [this] {
        return m_answer.has_value() || (!m_pendingSession.isEmpty() && m_pendingClosed);
    };
    const WaitResult waited = pollRunningEventLoop(answered, timeoutMs, 10);
    if (waited == WaitResult::Done && m_answer)
        return m_answer;
    if (waited == WaitResult::TimedOut) {
        qWarning("Hanapot: the portal did not answer %s in time", qUtf8Printable(method));
        // The portal takes down a dialog it may still show.
        m_bus.call(QDBusMessage::createMethodCall(Service, handle, RequestInterface, u"Close"_s),
                   QDBus::NoBlock);
    }
    fail(Failure::Failed);
    return std::nullopt;
}

bool PortalKeyInjector::granted(const Answer &answer, const char *what)
{
    if (answer.code == Granted)
        return true;
    if (answer.code == Cancelled) {
        refuse();
        return false;
    }
    qWarning("Hanapot: the portal %s (answer %u)", what, answer.code);
    fail(Failure::Failed);
    return false;
}

void PortalKeyInjector::refuse()
{
    // Asking at every paste would put the dialog in the user's way each time; a new start of the
    // program asks again.
    qWarning("Hanapot: the user did not let the program send keys; it asks again only when it "
             "is started anew");
    m_refused = true;
    fail(Failure::Refused);
}

void PortalKeyInjector::takeResponse(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    if (m_answer || !m_requestPaths.contains(message.path()) || arguments.size() < 2)
        return;
    m_answer = Answer{arguments.at(0).toUInt(), qdbus_cast<QVariantMap>(arguments.at(1))};
}

void PortalKeyInjector::takeSessionClosed(const QDBusMessage &message)
{
    if (message.path() == m_session) {
        qInfo(
            "Hanapot: the portal closed the remote desktop session; the next paste opens another");
        forgetSession();
    } else if (message.path() == m_pendingSession) {
        m_pendingClosed = true;
    }
}

void PortalKeyInjector::listenForClosed(const QString &session, bool listen)
{
    if (listen) {
        m_bus.connect(Service, session, SessionInterface, u"Closed"_s, this,
                      SLOT(takeSessionClosed(QDBusMessage)));
    } else {
        m_bus.disconnect(Service, session, SessionInterface, u"Closed"_s, this,
                         SLOT(takeSessionClosed(QDBusMessage)));
    }
}

void PortalKeyInjector::closeSession(const QString &session)
{
    m_bus.call(QDBusMessage::createMethodCall(Service, session, SessionInterface, u"Close"_s),
               QDBus::NoBlock);
}

void PortalKeyInjector::forgetSession()
{
    if (!hasSession())
        return;
    listenForClosed(m_session, false);
    m_session.clear();
}

bool PortalKeyInjector::portalOffersRemoteDesktop(QDBusConnection bus)
{
    if (!bus.isConnected() || bus.interface() == nullptr)
        return false;
    // A portal that is not running yet may be started by the bus on the first call.
    if (!bus.interface()->isServiceRegistered(Service).value() &&
        !bus.interface()->activatableServiceNames().value().contains(Service))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, DesktopPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get.setArguments({RemoteDesktopInterface, u"version"_s});
    const QDBusMessage reply = bus.call(get, QDBus::Block, ProbeTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return qdbus_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toUInt() > 0;
}

} // namespace hanapot::platform
