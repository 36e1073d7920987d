#pragma once

#include "platform/windowsystem.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace hanapot::platform {

// The desktop's top-level windows as a compositor lists them to a task bar (on Wayland, the
// handles of zwlr_foreign_toplevel_manager_v1), and the order in which they were activated.
//
// Each window gets a number of its own when it is announced, counted up and never given again:
// a number the paste engine remembered cannot come to name another window once its own closed.
// A window's changes arrive one by one and take effect together at done(), the compositor's
// word that the window's description is whole again; until its first done() a window does not
// count. The program's own windows are recognised by their app_id.
class ToplevelTracker final {
public:
    // `ownAppId` is the app_id of the program's own windows; an empty one matches none.
    explicit ToplevelTracker(QString ownAppId);

    // A window the compositor announced; returns its number.
    NativeWindow add();
    void setAppId(NativeWindow window, const QString &appId);
    void setTitle(NativeWindow window, const QString &title);
    void setState(NativeWindow window, bool activated, bool minimised);
    // The changes made since the window's last done() take effect.
    void done(NativeWindow window);
    // The window closed: it is forgotten, and its number stays unused.
    void close(NativeWindow window);

    const QString &ownAppId() const { return m_ownAppId; }
    // The windows that exist, in the order they were announced.
    std::vector<NativeWindow> windows() const;
    bool exists(NativeWindow window) const;
    bool isOurs(NativeWindow window) const;
    bool isActivated(NativeWindow window) const;
    bool isMinimised(NativeWindow window) const;
    // nullopt when the window does not exist.
    std::optional<QString> appId(NativeWindow window) const;
    std::optional<QString> title(NativeWindow window) const;

    // The window that has the focus at the moment, ours or not; the one activated last when the
    // compositor reports several (one per seat).
    std::optional<NativeWindow> activeWindow() const;
    // The active window unless it is ours or cannot take a paste, else previousWindow().
    std::optional<NativeWindow> currentWindow() const;
    // The window activated most recently that still exists, is not ours and is not minimised.
    // A window never seen active is never chosen: nothing tells where it stands.
    std::optional<NativeWindow> previousWindow() const;
    // The window exists, is not ours and is not minimised.
    bool canTakePaste(NativeWindow window) const;

private:
    struct Facts final {
        QString appId;
        QString title;
        bool activated = false;
        bool minimised = false;
    };
    struct Toplevel final {
        Facts shown;   // as of the last done()
        Facts pending; // with the changes since
        bool complete = false;
        // When the window last became active, on the tracker's own clock; 0 for never.
        std::uint64_t activatedAt = 0;
    };

    const Toplevel *find(NativeWindow window) const;
    bool ours(const Toplevel &toplevel) const;

    QString m_ownAppId;
    std::map<NativeWindow, Toplevel> m_toplevels;
    NativeWindow m_lastNumber = 0;
    std::uint64_t m_clock = 0;
};

} // namespace hanapot::platform
