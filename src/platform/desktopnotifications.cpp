/*
 * Sends one Notify call to the freedesktop notification service on the session bus. It first
 * checks that the service is registered, and it returns without waiting for the service's reply.
 */
#include "desktopnotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {

bool showDesktopNotification(const QString &appName, const QString &summary, const QString &body,
                             bool warning)
{
    const QString service = u"org.freedesktop.Notifications"_s;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(service).value())
        return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        service, u"/org/freedesktop/Notifications"_s, service, u"Notify"_s);
    // urgency: 1 normal, 2 critical (which some desktops keep until dismissed: not for this).
    const QVariantMap hints{{u"urgency"_s, QVariant::fromValue(uchar{1})},
                            {u"desktop-entry"_s, u"hanapot"_s}};
    // The arguments follow the order of Notify. A replaces_id of 0 asks for a new notice, the
    // empty list gives it no actions, and an expire_timeout of -1 leaves the duration to the
    // server.
    notify.setArguments({appName, 0U, warning ? u"dialog-warning"_s : u"dialog-information"_s,
                         summary, body, QStringList(), hints, -1});
    // send() only queues the message, so true means it was queued, not that a notice appeared.
    return bus.send(notify);
}

} // namespace hanapot::platform
