#pragma once

#include "core/hotkey.h"

#include <QString>

namespace hanapot {

// How a desktop writes a key combination where the user binds a command to it.
enum class KeySyntax {
    Gnome,    // a GTK accelerator, as GNOME's custom shortcuts keep it: "<Shift><Control>b"
    Portal,   // the desktop portal's shortcut triggers: "SHIFT+CTRL+b"
    Sway,     // sway's bindsym: "Shift+Ctrl+b"
    Hyprland, // the modifiers and key fields of Hyprland's bind: "SHIFT CTRL, B"
};

// `key` written for `syntax`; an empty text when the desktop has no way to write it (no key, a
// key the program has no name for, or a modifier or lock key on its own).
QString desktopKeys(KeySyntax syntax, const HotKeyArgs &key);

// `word` as one word of a POSIX shell command line (and of GLib's parser, which GNOME's custom
// shortcuts run through): as it is when it holds nothing special, else in single quotes.
QString shellQuote(const QString &word);

// The command line a desktop shortcut runs to open the popup menu of the program at
// `executable` (an absolute path).
QString popupCommandLine(const QString &executable);

// The line to add to sway's or Hyprland's configuration so that `key` runs `command`; an empty
// text when the key cannot be written there.
QString swayBindingLine(const HotKeyArgs &key, const QString &command);
QString hyprlandBindingLine(const HotKeyArgs &key, const QString &command);

} // namespace hanapot
