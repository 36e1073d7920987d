#pragma once

#include <QString>

namespace hanapot::platform {

// Where the desktop looks for the programs to start at login.
class AutostartFolder {
public:
    virtual ~AutostartFolder() = default;

    // The folder's path, without a final "/"; it need not exist yet. Empty when it cannot be
    // told.
    virtual QString path() const = 0;

protected:
    AutostartFolder() = default;
    AutostartFolder(const AutostartFolder &) = default;
    AutostartFolder &operator=(const AutostartFolder &) = default;
};

// The user's autostart folder of the freedesktop.org desktops: $XDG_CONFIG_HOME/autostart, by
// default ~/.config/autostart.
class XdgAutostartFolder final : public AutostartFolder {
public:
    QString path() const override;
};

} // namespace hanapot::platform
