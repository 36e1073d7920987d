// A stand-in for the desktop portal on a private session bus. It owns the portal's name, offers
// the RemoteDesktop calls the program makes, answers the request that asks for the user's consent
// with the code a test chooses, and records every call with its arguments. Tests read the record
// and script the answers through org.hanapot.FakePortal at /hanapot/fakeportal.
//
// Beside the portal it is the desktop's notification service (org.freedesktop.Notifications): a
// notice shown is recorded as "Notify <summary>: <body>".
//
// Like the portal, it answers a request on a path made of the caller's bus name and the token
// the caller gave, and it sends the answer before the call's own reply: a caller that listens
// only after the call returns misses it.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString DesktopPath = u"/org/freedesktop/portal/desktop"_s;
const QString SessionInterface = u"org.freedesktop.portal.Session"_s;
// The bit of a session's device mask that NotifyKeyboardKeysym requires. The mask is whatever
// SelectDevices received as "types".
constexpr uint KeyboardDevice = 1;

// Builds the path from the caller's unique bus name with the leading ':' dropped and each '.'
// turned into '_'. For example, kind "request", sender ":1.42" and token "t1" give
// "/org/freedesktop/portal/desktop/request/1_42/t1".
QString portalPath(const QString &kind, const QString &sender, const QString &token)
{
    QString name = sender;
    if (name.startsWith(u':'))
        name.remove(0, 1);
    name.replace(u'.', u'_');
    return u"%1/%2/%3/%4"_s.arg(DesktopPath, kind, name, token);
}

// One remote-desktop session, keyed in PortalState by its object path. Owner is the bus name that
// created it, and only that name may use it. SelectDevices sets selected and devices. Only a Start
// answered with code 0 sets started, and keysyms are accepted only after that.
struct Session final {
    QString owner;
    uint devices = 0;
    bool selected = false;
    bool started = false;
};

// What the portal knows: the record of calls, the scripted answer, the sessions.
struct PortalState final {
    // Every call in arrival order, kept until the process ends; Calls never clears it.
    QStringList calls;
    // The code answerStart sends in Response. Zero starts the session; any other code ends it.
    uint startResponse = 0;
    QHash<QString, Session> sessions;
    // One counter shared by all tokens a caller leaves out, so generated paths never repeat within
    // a run.
    int generatedTokens = 0;
};

// The object exported at each session path so the client can call Close on it. It shares
// PortalState with RemoteDesktop and Control.
class SessionObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    SessionObject(PortalState &state, QString path, QObject *parent)
        : QObject(parent), m_state(state), m_path(std::move(path))
    {
    }

public Q_SLOTS:
    // Drops the record and the export first, so later calls on this path are refused. deleteLater
    // is used instead of delete because the object is still inside its own slot.
    void Close()
    {
        m_state.calls.append(u"Session.Close"_s);
        m_state.sessions.remove(m_path);
        connection().unregisterObject(m_path);
        deleteLater();
    }

private:
    PortalState &m_state;
    QString m_path;
};

class RemoteDesktop final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint version READ version)
    Q_PROPERTY(uint AvailableDeviceTypes READ availableDeviceTypes)
public:
    RemoteDesktop(PortalState &state, QDBusConnection bus) : m_state(state), m_bus(std::move(bus))
    {
    }

    // SelectDevices uses the same mask, 7, when the caller gives no "types".
    uint version() const { return 2; }
    uint availableDeviceTypes() const { return 7; }

public Q_SLOTS:
    // The session path comes from the caller's name and its session_handle_token, or a generated
    // token when that is absent. The SessionObject is exported before the Response announces the
    // path, so the caller can use it at once.
    QDBusObjectPath CreateSession(const QVariantMap &options)
    {
        m_state.calls.append(u"CreateSession"_s);
        const QString path = portalPath(u"session"_s, message().service(),
                                        token(options, u"session_handle_token"_s));
        // Only the owner is set here; the session stays unselected, unstarted and without devices.
        m_state.sessions.insert(path, Session{message().service()});
        connection().registerObject(path, new SessionObject(m_state, path, this),
                                    QDBusConnection::ExportAllSlots);
        // The portal gives the session's path as a string.
        return answer(options, 0, {{u"session_handle"_s, path}});
    }

    // The call is recorded before the session is checked, so a refused call still appears in the
    // record.
    QDBusObjectPath SelectDevices(const QDBusObjectPath &session, const QVariantMap &options)
    {
        const uint types = options.value(u"types"_s, 7U).toUInt();
        m_state.calls.append(u"SelectDevices types=%1"_s.arg(types));
        Session *known = ownSession(session);
        // ownSession has already sent the error reply. QDBusContext discards this return value.
        if (known == nullptr)
            return {};
        known->selected = true;
        known->devices = types;
        return answer(options, 0, {});
    }

    // Start is refused unless SelectDevices came first on a session the caller owns. The Response
    // and the reply are both sent by answerStart, either now or when the test releases it.
    QDBusObjectPath Start(const QDBusObjectPath &session, const QString &parentWindow,
                          const QVariantMap &options)
    {
        Q_UNUSED(parentWindow)
        m_state.calls.append(u"Start"_s);
        Session *known = ownSession(session);
        if (known == nullptr || !known->selected) {
            refuseCall(u"the devices were not selected"_s);
            return {};
        }
        // The call is marked delayed so Qt sends no reply for the empty path returned. The stored
        // message is answered later through m_bus.
        setDelayedReply(true);
        m_heldStart = {message(), session.path(), options};
        if (!m_holdStart)
            answerStart();
        return {};
    }

    // The keysym is recorded in hex and the state in decimal, plus " refused" when not allowed.
    // For example, keysym 118 with state 1 becomes "NotifyKeyboardKeysym 0x76 1".
    void NotifyKeyboardKeysym(const QDBusObjectPath &session, const QVariantMap &options,
                              int keysym, uint state)
    {
        Q_UNUSED(options)
        const Session *known = ownSession(session);
        const bool allowed =
            known != nullptr && known->started && (known->devices & KeyboardDevice) != 0;
        m_state.calls.append(u"NotifyKeyboardKeysym 0x%1 %2%3"_s.arg(keysym, 0, 16)
                                 .arg(state)
                                 .arg(allowed ? QString() : u" refused"_s));
        // Sends an error only when the session exists. When it is unknown, ownSession has already
        // replied, and a second error would be one reply too many.
        if (known != nullptr && !allowed)
            refuseCall(u"the session was not started with a keyboard"_s);
    }

    // Keeps the answer to Start back, as a user who has not yet answered the dialog does.
    void holdStart() { m_holdStart = true; }
    // If no Start is waiting, this only stops holding, so the next Start is answered at once.
    void releaseStart()
    {
        m_holdStart = false;
        if (m_heldStart)
            answerStart();
    }

private:
    // The original call message is kept so it can be replied to after its slot has returned. The
    // options are kept for their handle_token.
    struct HeldStart final {
        QDBusMessage call;
        QString session;
        QVariantMap options;
    };

    // std::exchange empties m_heldStart before answering, so a second release cannot answer twice.
    // Callers guarantee a held value. The session may have been closed or ended while the call was
    // held; that call then gets AccessDenied instead of a Response. startResponse is read now, so
    // a SetStartResponse made during the hold still applies.
    void answerStart()
    {
        const HeldStart held = *std::exchange(m_heldStart, std::nullopt);
        const uint code = m_state.startResponse;
        uint devices = 0;
        const auto known = m_state.sessions.find(held.session);
        if (known == m_state.sessions.end()) {
            m_bus.send(held.call.createErrorReply(u"org.freedesktop.DBus.Error.AccessDenied"_s,
                                                  u"the session was closed"_s));
            return;
        }
        if (code == 0) {
            known->started = true;
            devices = known->devices;
        } else {
            // A refused or failed Start ends the session, so the client must create a new one to
            // ask again.
            m_state.sessions.erase(known);
            m_bus.unregisterObject(held.session);
        }
        answer(held.call, held.options, code,
               code == 0 ? QVariantMap{{u"devices"_s, devices}} : QVariantMap{});
    }

    // Uses the caller's token if it gave a non-empty one. Otherwise it generates one, so the first
    // missing token becomes "generated1" and the next "generated2".
    QString token(const QVariantMap &options, const QString &key)
    {
        const QString given = options.value(key).toString();
        return given.isEmpty() ? u"generated%1"_s.arg(++m_state.generatedTokens) : given;
    }

    // Accepts only a session that exists and belongs to the current caller. On failure it sends
    // the error itself and returns null. The pointer is into the hash and is valid only until the
    // hash changes.
    Session *ownSession(const QDBusObjectPath &session)
    {
        const auto found = m_state.sessions.find(session.path());
        if (found == m_state.sessions.end() || found->owner != message().service()) {
            refuseCall(u"no such session"_s);
            return nullptr;
        }
        return &found.value();
    }

    // sendErrorReply answers the incoming call of the current slot, so this is usable only while a
    // RemoteDesktop slot runs.
    void refuseCall(const QString &why)
    {
        sendErrorReply(u"org.freedesktop.DBus.Error.AccessDenied"_s, why);
    }

    // For calls answered within their own slot. The reply is delayed because the overload below
    // sends it itself; the returned path never reaches the bus.
    QDBusObjectPath answer(const QVariantMap &options, uint code, const QVariantMap &results)
    {
        setDelayedReply(true);
        return answer(message(), options, code, results);
    }

    // The request handle is built from the caller's name and its handle_token, generated if
    // absent. Response carries (code, results) on that handle. The method reply, carrying the same
    // handle, is sent after it.
    QDBusObjectPath answer(const QDBusMessage &call, const QVariantMap &options, uint code,
                           const QVariantMap &results)
    {
        const QString handle =
            portalPath(u"request"_s, call.service(), token(options, u"handle_token"_s));
        QDBusMessage response =
            QDBusMessage::createSignal(handle, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        response.setArguments({code, results});
        m_bus.send(response);
        m_bus.send(call.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        return QDBusObjectPath(handle);
    }

    PortalState &m_state;
    // Sends go through this connection, not connection(), because answerStart may run from a
    // Control call, outside any RemoteDesktop call.
    QDBusConnection m_bus;
    // Set by HoldStart and cleared only by ReleaseStart. One Start is held at a time: a later
    // Start replaces the stored one.
    bool m_holdStart = false;
    std::optional<HeldStart> m_heldStart;
};

// Returns the size of the whole record as the notification id. Ids therefore count every recorded
// call, not only notices: after three recorded calls, a Notify returns 4.
class Notifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit Notifications(PortalState &state) : m_state(state) {}

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout)
    {
        // The unused parameters must stay in the slot so its signature matches the eight-argument
        // Notify call.
        static_cast<void>(appName);
        static_cast<void>(replacesId);
        static_cast<void>(appIcon);
        static_cast<void>(actions);
        static_cast<void>(hints);
        static_cast<void>(expireTimeout);
        m_state.calls << u"Notify %1: %2"_s.arg(summary, body);
        return static_cast<uint>(m_state.calls.size());
    }

private:
    PortalState &m_state;
};

// The interface tests use to read the record and script the portal. It acts on the same
// PortalState and RemoteDesktop as the portal.
class Control final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.hanapot.FakePortal")
public:
    Control(PortalState &state, RemoteDesktop &portal, QDBusConnection bus)
        : m_state(state), m_portal(portal), m_bus(std::move(bus))
    {
    }

public Q_SLOTS:
    QStringList Calls() const { return m_state.calls; }
    // Takes effect for every later Start answer, including one being held now.
    void SetStartResponse(uint code) { m_state.startResponse = code; }
    void HoldStart() { m_portal.holdStart(); }
    void ReleaseStart() { m_portal.releaseStart(); }
    // The portal ends every session, as it does when the desktop stops the remote control.
    void CloseSessions()
    {
        // Each session gets a Closed signal with empty details and loses its export. The hash is
        // cleared only after the loop so the iterators stay valid. A Start held for one of these
        // sessions is then answered with AccessDenied.
        for (auto session = m_state.sessions.cbegin(); session != m_state.sessions.cend();
             ++session) {
            QDBusMessage closed =
                QDBusMessage::createSignal(session.key(), SessionInterface, u"Closed"_s);
            closed.setArguments({QVariantMap()});
            m_bus.send(closed);
            m_bus.unregisterObject(session.key());
        }
        m_state.sessions.clear();
    }

private:
    PortalState &m_state;
    RemoteDesktop &m_portal;
    QDBusConnection m_bus;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // All three exported objects hold references into this state, so it must outlive them;
    // declaring it first ensures that.
    PortalState state;
    RemoteDesktop portal(state, bus);
    Control control(state, portal, bus);
    Notifications notifications(state);
    // The objects are in place before the name appears, so a test may call as soon as it sees it.
    if (!bus.registerObject(DesktopPath, &portal,
                            QDBusConnection::ExportAllSlots |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerObject(u"/hanapot/fakeportal"_s, &control, QDBusConnection::ExportAllSlots) ||
        !bus.registerObject(u"/org/freedesktop/Notifications"_s, &notifications,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(u"org.freedesktop.Notifications"_s) ||
        !bus.registerService(u"org.freedesktop.portal.Desktop"_s)) {
        std::fprintf(stderr, "fakeportal: cannot serve on the session bus\n");
        return 1;
    }
    return QCoreApplication::exec();
}

#include "fakeportal.moc"
