// Global hot keys through the desktop portal (org.freedesktop.portal.GlobalShortcuts): a session
// is created once, the shortcut bound in it, and its presses arrive as the portal's Activated
// signal. Every call of the portal answers through a Request object's Response signal.
#include "platform/portal/portalglobalhotkeys.h"

#include "core/desktopkeys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {
namespace {

const QString Service = u"org.freedesktop.portal.Desktop"_s;
const QString DesktopPath = u"/org/freedesktop/portal/desktop"_s;
const QString Interface = u"org.freedesktop.portal.GlobalShortcuts"_s;
const QString RequestInterface = u"org.freedesktop.portal.Request"_s;
// The answer of a call that never reached the portal, with its reason under ErrorKey.
constexpr uint CallFailed = 3;
const QString ErrorKey = u"hanapot-error"_s;
// Whether a portal is there is asked at start: a bus that does not answer must not hold it.
constexpr int AvailableTimeout = 2000;

// One shortcut as the portal takes it: a name and its properties (a(sa{sv})).
struct PortalShortcut {
    // The portal keeps the shortcut under this name and reports it in Activated; bind fills the
    // properties with a description and a preferred trigger.
    QString id;
    QVariantMap properties;
};

// Marshals one shortcut as a (sa{sv}) structure, so a QList of them goes out as a(sa{sv}); the
// reading operator below must keep the same field order.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Turns a nonzero answer into text for the user. Code 1 gets the cancellation text and CallFailed
// gets the bus error saved under ErrorKey. Any other code gets the general refusal, including 0
// when CreateSession gave no handle.
QString errorText(uint code, const QVariantMap &results)
{
    switch (code) {
    case 1:
        return u"登録が取り消されました。"_s;
    case CallFailed:
        return results.value(ErrorKey).toString();
    default:
        return u"デスクトップが登録を受け付けませんでした。"_s;
    }
}

} // namespace
} // namespace hanapot::platform

Q_DECLARE_METATYPE(hanapot::platform::PortalShortcut)

namespace hanapot::platform {
namespace {

// Waits for one Response and hands it on; the portal's Request signal is connected by name.
class PortalResponse final : public QObject {
    Q_OBJECT
public:
    PortalResponse(std::function<void(uint, const QVariantMap &)> answer, QObject *parent)
        : QObject(parent), m_answer(std::move(answer))
    {
    }

    // Delivers at most one answer. Whichever comes first, the portal's Response or a failed call
    // from request_, clears the callback so that the other is dropped. The object also schedules
    // its own deletion before the callback runs.
    void answer(uint code, const QVariantMap &results)
    {
        if (!m_answer)
            return;
        const auto answer = std::exchange(m_answer, nullptr);
        deleteLater();
        answer(code, results);
    }

public Q_SLOTS:
    void response(uint code, const QVariantMap &results) { answer(code, results); }

private:
    std::function<void(uint, const QVariantMap &)> m_answer;
};

} // namespace

PortalGlobalHotKeys::PortalGlobalHotKeys(QDBusConnection bus, QObject *parent)
    : GlobalHotKeys(parent), m_bus(std::move(bus))
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // Activated is subscribed once for all sessions on the portal object; activatedSignal picks
    // out the presses of our own session.
    m_bus.connect(Service, DesktopPath, Interface, u"Activated"_s, this,
                  SLOT(activatedSignal(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

PortalGlobalHotKeys::~PortalGlobalHotKeys() = default;

bool PortalGlobalHotKeys::available(const QDBusConnection &bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, DesktopPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get.setArguments({Interface, u"version"_s});
    // Blocks for at most AvailableTimeout. Any reply that is not an error counts as a portal being
    // there, whatever version it carries.
    const QDBusMessage reply = bus.call(get, QDBus::Block, AvailableTimeout);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool PortalGlobalHotKeys::registerHotKey(int id, const HotKeyArgs &args)
{
    // Fails at once only when the key has no portal spelling; a refusal by the desktop comes
    // later, through the callback.
    if (desktopKeys(KeySyntax::Portal, args).isEmpty())
        return false;
    // The program's one hot key opens the popup menu.
    const ShortcutRequest request{u"popup"_s, u"ポップアップメニューを開く"_s, {}, args};
    // The name maps to the latest id: registering id 7 and then id 9 leaves presses of "popup"
    // reported as 9.
    m_ids.insert(request.id, id);
    bind(request, [](const ShortcutResult &result) {
        if (!result.ok)
            qWarning("Hanapot: the desktop portal did not bind the hot key: %s",
                     qUtf8Printable(result.error));
    });
    return true;
}

void PortalGlobalHotKeys::unregisterHotKey(int id)
{
    // Only our mapping is dropped, so later presses find no id. erase returns the next element, so
    // the loop steps on only when it kept one.
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        if (it.value() == id)
            it = m_ids.erase(it);
        else
            ++it;
    }
}

void PortalGlobalHotKeys::bind(const ShortcutRequest &request, DesktopShortcut::Done done)
{
    const QString trigger = desktopKeys(KeySyntax::Portal, request.key);
    if (trigger.isEmpty()) {
        done({false, u"このキーはデスクトップに登録できません。"_s});
        return;
    }
    auto failed = [done](const QString &error) { done({false, error}); };
    withSession(
        [this, request, trigger, done] {
            const PortalShortcut shortcut{
                request.id,
                {{u"description"_s, request.description}, {u"preferred_trigger"_s, trigger}}};
            // The arguments go in the portal's order: session, shortcut list, an empty parent
            // window, then the options map that request_ completes with the token.
            request_(u"BindShortcuts"_s,
                     {QVariant::fromValue(QDBusObjectPath(m_session)),
                      QVariant::fromValue(QList<PortalShortcut>{shortcut}), QString(),
                      QVariantMap()},
                     [done](uint code, const QVariantMap &results) {
                         done({code == 0, code == 0 ? QString() : errorText(code, results)});
                     });
        },
        failed);
}

void PortalGlobalHotKeys::withSession(std::function<void()> then,
                                      std::function<void(const QString &)> failed)
{
    // A failed creation leaves m_session empty, so the next call sends a fresh CreateSession.
    if (!m_session.isEmpty()) {
        then();
        return;
    }
    m_waiting.append({std::move(then), std::move(failed)});
    // Only one CreateSession is in flight at a time. If two binds are made before it answers, both
    // callbacks are queued and its single answer runs both.
    if (m_creating)
        return;
    m_creating = true;
    request_(u"CreateSession"_s, {QVariantMap{{u"session_handle_token"_s, u"hanapot"_s}}},
             [this](uint code, const QVariantMap &results) {
                 m_creating = false;
                 const QVariant handle = results.value(u"session_handle"_s);
                 m_session = handle.canConvert<QDBusObjectPath>()
                                 ? handle.value<QDBusObjectPath>().path()
                                 : handle.toString();
                 // The queue is taken out first, so a callback that calls withSession again queues
                 // on a fresh list, not on the one being walked.
                 const auto waiting = std::exchange(m_waiting, {});
                 for (const auto &[proceed, fail] : waiting) {
                     if (code == 0 && !m_session.isEmpty())
                         proceed();
                     else
                         fail(errorText(code, results));
                 }
             });
}

void PortalGlobalHotKeys::request_(const QString &method, QList<QVariant> arguments,
                                   std::function<void(uint, const QVariantMap &)> answer)
{
    // The Request object's path follows from our name on the bus and the token we give, so its
    // Response is listened for before the call can make it.
    const QString token = u"hanapot"_s + QString::number(++m_nextToken);
    // The unique name loses its colon and its dots become underscores: ":1.42" with token hanapot3
    // gives …/request/1_42/hanapot3.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString path = DesktopPath + u"/request/"_s + sender + u'/' + token;
    // The response is parented to this object so that it does not outlive it. The watcher below is
    // parented to the response, so it goes when the response deletes itself.
    auto *response = new PortalResponse(std::move(answer), this);
    m_bus.connect(Service, path, RequestInterface, u"Response"_s, response,
                  SLOT(response(uint, QVariantMap)));

    // The caller's last argument must be the options map; it is taken off, given handle_token and
    // put back at the end.
    QVariantMap options = arguments.takeLast().toMap();
    options.insert(u"handle_token"_s, token);
    arguments.append(options);
    QDBusMessage call = QDBusMessage::createMethodCall(Service, DesktopPath, Interface, method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), response);
    connect(watcher, &QDBusPendingCallWatcher::finished, response,
            [response](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                // A call that reached the portal gets its answer from Response; only a transport
                // error answers here, with CallFailed and the bus's message.
                if (finished->isError())
                    response->answer(CallFailed, {{ErrorKey, finished->error().message()}});
            });
}

void PortalGlobalHotKeys::activatedSignal(const QDBusObjectPath &session, const QString &shortcutId,
                                          qulonglong timestamp, const QVariantMap &options)
{
    Q_UNUSED(timestamp);
    Q_UNUSED(options);
    // Presses from other sessions are dropped, and before our session exists the empty m_session
    // matches no real path.
    if (session.path() != m_session)
        return;
    const auto id = m_ids.constFind(shortcutId);
    if (id != m_ids.cend())
        Q_EMIT activated(*id);
}

} // namespace hanapot::platform

#include "portalglobalhotkeys.moc"
