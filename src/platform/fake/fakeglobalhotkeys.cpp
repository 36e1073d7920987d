/*
 * Keeps the active keys apart from the call logs; presses reach listeners only through the event
 * loop.
 */
#include "fakeglobalhotkeys.h"

#include <QMetaObject>
#include <QtDebug>

namespace hanapot::platform {

bool FakeGlobalHotKeys::registerHotKey(int id, const HotKeyArgs &args)
{
    // Logged before any check, so refused attempts also appear in `registrations`.
    registrations.append({id, args});
    // A new key under the same id replaces the earlier one, granted or not.
    forget(id);
    // Key 0, or args equal to a key held elsewhere, fail after forget(), so the id's earlier key
    // is gone as well.
    if (args.key == 0 || m_heldElsewhere.contains(args)) {
        qInfo("Hanapot: hot key 0x%x with modifiers 0x%x cannot be registered", args.key,
              args.modifiers);
        return false;
    }
    m_active.append({id, args});
    return true;
}

void FakeGlobalHotKeys::unregisterHotKey(int id)
{
    releases.append(id);
    forget(id);
}

void FakeGlobalHotKeys::forget(int id)
{
    m_active.removeIf([id](const Registration &r) { return r.id == id; });
}

void FakeGlobalHotKeys::holdElsewhere(const HotKeyArgs &args)
{
    m_heldElsewhere.append(args);
}

std::optional<HotKeyArgs> FakeGlobalHotKeys::registered(int id) const
{
    for (const Registration &r : m_active) {
        if (r.id == id)
            return r.args;
    }
    return std::nullopt;
}

void FakeGlobalHotKeys::press(int id)
{
    // Queued: activated() fires only once control is back in the event loop, never inside press()
    // itself.
    QMetaObject::invokeMethod(
        this, [this, id] { Q_EMIT activated(id); }, Qt::QueuedConnection);
}

} // namespace hanapot::platform
