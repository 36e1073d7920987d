#pragma once

#include "platform/desktopshortcut.h"
#include "platform/globalhotkeys.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QVariantMap>
#include <functional>

namespace hanapot::platform {

// Global hot keys through the desktop portal's GlobalShortcuts (KDE Plasma): the program offers
// its shortcut with the key it would like, the desktop binds it (asking the user where it wants
// to) and reports presses while the program runs. The portal knows the shortcut by a name
// ("popup"); presses are reported under the numeric id it was registered with.
class PortalGlobalHotKeys final : public GlobalHotKeys {
    Q_OBJECT
public:
    explicit PortalGlobalHotKeys(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject *parent = nullptr);
    ~PortalGlobalHotKeys() override;

    // Whether the bus has a portal that offers global shortcuts.
    static bool available(const QDBusConnection &bus = QDBusConnection::sessionBus());

    // Offers the key; true when the request went out (the desktop answers later, and a refusal
    // is logged).
    bool registerHotKey(int id, const HotKeyArgs &args) override;
    // The portal binds for the length of the session: presses are no longer reported.
    void unregisterHotKey(int id) override;

    // Offers `request`'s key under its id and reports the desktop's answer to `done`.
    void bind(const ShortcutRequest &request, DesktopShortcut::Done done);

private Q_SLOTS:
    // The portal's signals, connected by name: QDBusConnection::connect takes no member pointer.
    void activatedSignal(const QDBusObjectPath &session, const QString &shortcutId,
                         qulonglong timestamp, const QVariantMap &options);

private:
    // Runs `then` once the portal session exists (at once when it does), or `failed` with the
    // reason.
    void withSession(std::function<void()> then, std::function<void(const QString &)> failed);
    // Calls `method` with `arguments` (the last an options map that gets the request's token)
    // and hands the Response's code and results to `answer`.
    void request_(const QString &method, QList<QVariant> arguments,
                  std::function<void(uint, const QVariantMap &)> answer);

    QDBusConnection m_bus;
    QString m_session;
    bool m_creating = false;
    QList<std::pair<std::function<void()>, std::function<void(const QString &)>>> m_waiting;
    QMap<QString, int> m_ids; // the portal's names of our shortcuts, with our ids
    int m_nextToken = 0;
};

// "デスクトップに登録" on a desktop whose portal binds the hot key: the same binding.
class PortalDesktopShortcut final : public DesktopShortcut {
public:
    explicit PortalDesktopShortcut(PortalGlobalHotKeys &hotKeys) : m_hotKeys(hotKeys) {}
    void registerShortcut(const ShortcutRequest &request, Done done) override
    {
        m_hotKeys.bind(request, std::move(done));
    }

private:
    PortalGlobalHotKeys &m_hotKeys;
};

} // namespace hanapot::platform
