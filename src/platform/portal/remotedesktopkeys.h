#pragma once

#include "platform/keyinjector.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class QDBusMessage;

namespace hanapot::platform {

// Synthesised keys through the desktop's RemoteDesktop portal, the one way GNOME and KDE let a
// program type into another program's window on Wayland. The portal hands out a session only
// after asking the user, so the session is made the first time keys are wanted, not at start,
// and kept for the rest of the program's life: the portal keeps no consent beyond its session,
// so the user is asked once each time the program runs. When the user says no, no keys are
// asked for again until the program starts anew.
//
// Each virtual key stands for the keysym the X11 backend sends for it (Ctrl is Control_L, V the
// lower-case v, and so on); the portal finds a key for it on the keyboard the desktop uses.
class PortalKeyInjector final : public QObject, public KeyInjector {
    Q_OBJECT
public:
    // Why the last send() sent nothing.
    enum class Failure {
        None,     // the keys were sent
        NoPortal, // the bus has no RemoteDesktop portal
        Refused,  // the user did not let the program send keys; it does not ask again
        Busy,     // an earlier send() is still waiting for the portal or the user
        Failed,   // the portal failed, did not answer in time, or a key has no keysym
    };

    explicit PortalKeyInjector(QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalKeyInjector() override;

    // Makes the session when there is none (asking the user, who has up to a minute; the event
    // loop runs meanwhile), then sends the keys in their order. Unlike the X11 backend it cannot
    // step in for modifiers the user still holds (see waitForModifiersReleased()).
    bool send(const QList<KeyStroke> &strokes) override;
    // True at once: the portal shows no other program's keys, so whether the user still holds a
    // modifier cannot be seen, nor can a synthesised release let go of a key the user's own
    // keyboard holds (the desktop keeps each device's keys apart).
    bool waitForModifiersReleased(int timeoutMs) override;
    // False once the user said no, or the bus turned out to have no RemoteDesktop portal.
    bool available() const override;
    // Makes the session when there is none: the user is asked now, before the focus goes back to
    // the window the keys are for.
    bool prepare() override;

    Failure lastFailure() const { return m_lastFailure; }
    // Whether a session the user agreed to is open now.
    bool hasSession() const { return !m_session.isEmpty(); }

    // Whether the bus has a portal that offers RemoteDesktop. Asks the user nothing: it reads the
    // interface's version, which may start the portal service; waits a few seconds at most,
    // without running the event loop.
    static bool portalOffersRemoteDesktop(QDBusConnection bus);

    // The keysym a virtual key stands for; nullopt for a key the program never sends.
    static std::optional<quint32> keysymForVirtualKey(quint8 virtualKey);

private Q_SLOTS:
    // Slots by name: Qt D-Bus connects signals of the bus only to slots named in a string.
    void takeResponse(const QDBusMessage &message);
    void takeSessionClosed(const QDBusMessage &message);

private:
    struct Answer final {
        uint code = 2;
        QVariantMap results;
    };

    bool openSession();
    bool selectAndStart(const QString &session);
    std::optional<Answer> request(const QString &method, const QVariantList &leadingArguments,
                                  QVariantMap options, int timeoutMs);
    bool granted(const Answer &answer, const char *what);
    void refuse();
    void listenForClosed(const QString &session, bool listen);
    void closeSession(const QString &session);
    void forgetSession();
    void fail(Failure failure) { m_lastFailure = failure; }

    QDBusConnection m_bus;
    QString m_session; // the session the user agreed to
    bool m_busy = false;
    bool m_refused = false;
    Failure m_lastFailure = Failure::None;

    // The session being set up, and whether the portal closed it meanwhile.
    QString m_pendingSession;
    bool m_pendingClosed = false;

    // The request the program waits on: the paths its answer may come on, and the answer.
    QStringList m_requestPaths;
    std::optional<Answer> m_answer;
};

} // namespace hanapot::platform
