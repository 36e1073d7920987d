#pragma once

#include "core/shortcut.h"
#include "paste/pasteengine.h"

#include <QString>
#include <optional>

class QSystemTrayIcon;

namespace hanapot {

// What the program tells the user about something that happened out of sight of its windows: a
// hot key it could not have, a paste that did not reach its window. The desktop shows it for a
// while, and nothing waits for the user to close it. The conductor owns one.
class Notifications {
public:
    enum class Kind { Information, Warning };

    Notifications() = default;
    Notifications(const Notifications &) = delete;
    Notifications &operator=(const Notifications &) = delete;
    virtual ~Notifications() = default;

    // Shows `text` under the program's name.
    virtual void notify(Kind kind, const QString &text) = 0;
};

// The tray icon's messages. A desktop without a tray to show them gets the text in the log.
class TrayNotifications final : public Notifications {
public:
    explicit TrayNotifications(QSystemTrayIcon &tray) : m_tray(tray) {}
    void notify(Kind kind, const QString &text) override;

private:
    QSystemTrayIcon &m_tray;
};

// The hot key `key` could not be registered.
QString hotKeyNotRegisteredText(TShortCut key);
// What the user is told after a paste that ended with `outcome`; nothing when the paste went as
// asked, or when nothing was tried.
std::optional<QString> pasteFailedText(PasteOutcome outcome);

} // namespace hanapot
