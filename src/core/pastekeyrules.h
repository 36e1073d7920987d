#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace hanapot {

class IniFile;
struct TSettings;

// The two names X11 gives a window's program (WM_CLASS): the instance name ("xterm",
// "gnome-terminal-server") and the class name ("XTerm", "Gnome-terminal").
struct WindowClass {
    QString instance;
    QString className;

    bool operator==(const WindowClass &) const = default;
};

// A paste key for the windows of one program. `pattern` is compared with both names of the
// window's class, ignoring letter case; "*" stands for any run of characters and "?" for one.
// `pasteKey` is a value of AutoPaste.PasteKey.
struct PasteKeyRule {
    QString pattern;
    int pasteKey = 0;

    bool operator==(const PasteKeyRule &) const = default;
};

// The rules the program comes with: the common X11 terminals paste with Shift+Insert, where
// Ctrl+V is a key of their own.
QList<PasteKeyRule> shippedPasteKeyRules();

// True when `pattern` matches the instance or the class name of `windowClass`.
bool windowClassMatches(QStringView pattern, const WindowClass &windowClass);

// The paste key for a window of `windowClass`: the first rule that matches it when the rules are
// in use, otherwise AutoPaste.PasteKey. A window whose class is unknown takes AutoPaste.PasteKey.
int pasteKeyForWindow(const TSettings &settings, const std::optional<WindowClass> &windowClass);

// The [PasteKeyRules] section of the settings file. Older versions of the program do not know it
// and leave it alone. Without the section the defaults hold: the rules are in use and the table
// holds the shipped rules; a section without Count holds the shipped rules too.
void readPasteKeyRules(const IniFile &ini, TSettings &settings);
// Writes the section whole. A file without the section gets it only once the values differ from
// the defaults, so the settings file of someone who never touched the rules stays as it was.
void writePasteKeyRules(IniFile &ini, const TSettings &settings);

} // namespace hanapot
