#pragma once

#include "core/hotkey.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace hanapot::platform {

class GlobalHotKeys;
struct Session;

// A shortcut to register with the desktop: `key` runs `command` (GNOME), or is offered to the
// desktop under `id` with `description` while the program runs (the desktop portal).
struct ShortcutRequest final {
    QString id;
    QString description;
    QString command;
    HotKeyArgs key;

    friend bool operator==(const ShortcutRequest &, const ShortcutRequest &) = default;
};

// What became of a registration: done, or why not (a text for the user).
struct ShortcutResult final {
    bool ok = false;
    QString error;
};

// Where a Wayland desktop keeps the shortcuts the user binds to commands: there the program
// cannot grab a key itself, so it asks the desktop to bind one for it.
class DesktopShortcut {
public:
    virtual ~DesktopShortcut() = default;
    DesktopShortcut(const DesktopShortcut &) = delete;
    DesktopShortcut &operator=(const DesktopShortcut &) = delete;

    using Done = std::function<void(const ShortcutResult &)>;
    // Registers `request`, in place of the one registered under its id before; `done` is called
    // once with the outcome, at once or from the event loop when the desktop asks the user.
    virtual void registerShortcut(const ShortcutRequest &request, Done done) = 0;

protected:
    DesktopShortcut() = default;
};

// GNOME's custom keyboard shortcuts, kept in GSettings and edited through the `gsettings`
// command: our entry has a path of its own, and the user's other shortcuts stay as they are.
class GnomeDesktopShortcut final : public DesktopShortcut {
public:
    // The schemas and our entry's path.
    static constexpr char16_t ListSchema[] = u"org.gnome.settings-daemon.plugins.media-keys";
    static constexpr char16_t ListKey[] = u"custom-keybindings";
    static constexpr char16_t EntrySchema[] =
        u"org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
    static constexpr char16_t PathPrefix[] =
        u"/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

    // `program`: the gsettings command (found on PATH when it has no folder).
    explicit GnomeDesktopShortcut(QString program = QStringLiteral("gsettings"));

    void registerShortcut(const ShortcutRequest &request, Done done) override;

    // Our entry's path for the shortcut `id`: ".../custom-keybindings/hanapot-<id>/".
    static QString entryPath(const QString &id);

private:
    // Runs gsettings with `arguments`; its output, or nothing after setting `error`.
    std::optional<QString> run(const QStringList &arguments, QString &error) const;

    QString m_program;
};

// The strings of a GVariant string array in its text form ("['a', 'b']", "@as []"); nothing when
// the text is not one.
std::optional<QStringList> parseStringArray(const QString &text);
// `strings` as a GVariant string array in its text form.
QString formatStringArray(const QStringList &strings);
// `text` as a GVariant string in its text form: in single quotes, with ' and \ escaped.
QString formatString(const QString &text);

// The hot keys of KDE on Wayland, bound through its portal, when the portal offers global
// shortcuts; none elsewhere.
std::unique_ptr<GlobalHotKeys> createPortalGlobalHotKeys(const Session &session);

// How the program registers its shortcut with the desktop of `session`: GNOME's custom
// shortcuts, or the portal's global shortcuts where the program's hot keys already go through
// it (`hotKeys`, not owned). None on other desktops: the user binds the key there.
std::unique_ptr<DesktopShortcut> createDesktopShortcut(const Session &session,
                                                       GlobalHotKeys *hotKeys);

} // namespace hanapot::platform
