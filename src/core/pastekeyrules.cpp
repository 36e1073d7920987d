#include "pastekeyrules.h"

#include "inifile.h"
#include "settings.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

namespace {

constexpr QStringView Section = u"PasteKeyRules";
constexpr QStringView EnabledKey = u"Enabled";
constexpr QStringView CountKey = u"Count";
// The most rules read back: a damaged Count must not make the program loop for long.
constexpr int MaxRules = 1000;
constexpr int ShiftInsert = 1; // AutoPaste.PasteKey's Shift+Insert

QString classKey(int i)
{
    return u"Class"_s + QString::number(i);
}

QString keyKey(int i)
{
    return u"Key"_s + QString::number(i);
}

// "*" matches any run, "?" any one character; both strings are already case-folded.
bool wildcardMatch(QStringView pattern, QStringView text)
{
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starAt = -1;  // the pattern position after the last "*"
    qsizetype starText = 0; // where the text stood when it was met
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starAt = ++p;
            starText = t;
        } else if (starAt >= 0) {
            p = starAt;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

QList<PasteKeyRule> shippedPasteKeyRules()
{
    // Each program by the class name it gives its windows on X11 (the instance names mostly
    // agree), then by the application id its windows have on Wayland where that differs.
    // Alacritty and kitty use their X11 names there too.
    const QStringList terminals{
        u"XTerm"_s,
        u"URxvt"_s,
        u"st-256color"_s,
        u"st"_s,
        u"Gnome-terminal"_s,
        u"konsole"_s,
        u"Xfce4-terminal"_s,
        u"Tilix"_s,
        u"Terminator"_s,
        u"Alacritty"_s,
        u"kitty"_s,
        u"foot"_s,
        u"footclient"_s,
        u"org.wezfurlong.wezterm"_s,
        u"org.gnome.Console"_s,
        u"org.gnome.Terminal"_s,
        u"org.kde.konsole"_s,
        u"org.gnome.Ptyxis"_s,
        u"app.devsuite.Ptyxis"_s,
    };
    QList<PasteKeyRule> rules;
    for (const QString &terminal : terminals)
        rules.append({terminal, ShiftInsert});
    return rules;
}

bool windowClassMatches(QStringView pattern, const WindowClass &windowClass)
{
    const QString folded = pattern.toString().toCaseFolded();
    if (folded.isEmpty())
        return false;
    return wildcardMatch(folded, windowClass.instance.toCaseFolded()) ||
           wildcardMatch(folded, windowClass.className.toCaseFolded());
}

int pasteKeyForWindow(const TSettings &settings, const std::optional<WindowClass> &windowClass)
{
    if (settings.pasteKeyRulesEnabled && windowClass) {
        for (const PasteKeyRule &rule : settings.pasteKeyRules) {
            if (windowClassMatches(rule.pattern, *windowClass))
                return rule.pasteKey;
        }
    }
    return settings.autoPastePasteKey;
}

void readPasteKeyRules(const IniFile &ini, TSettings &settings)
{
    const TSettings defaults;
    if (!ini.sectionExists(Section)) {
        settings.pasteKeyRulesEnabled = defaults.pasteKeyRulesEnabled;
        settings.pasteKeyRules = defaults.pasteKeyRules;
        return;
    }
    settings.pasteKeyRulesEnabled =
        ini.readBool(Section, EnabledKey, defaults.pasteKeyRulesEnabled);
    // A section that only switches the rules on uses the shipped ones.
    if (!ini.keyExists(Section, CountKey)) {
        settings.pasteKeyRules = defaults.pasteKeyRules;
        return;
    }
    const int count = std::clamp(ini.readInteger(Section, CountKey, 0), 0, MaxRules);
    settings.pasteKeyRules.clear();
    for (int i = 0; i < count; ++i) {
        const QString pattern = ini.readString(Section, classKey(i), {});
        if (pattern.isEmpty())
            continue;
        settings.pasteKeyRules.append({pattern, ini.readInteger(Section, keyKey(i), ShiftInsert)});
    }
}

void writePasteKeyRules(IniFile &ini, const TSettings &settings)
{
    const TSettings defaults;
    if (!ini.sectionExists(Section) &&
        settings.pasteKeyRulesEnabled == defaults.pasteKeyRulesEnabled &&
        settings.pasteKeyRules == defaults.pasteKeyRules) {
        return;
    }
    // Rewritten whole, so that no rule the user removed lingers in the file.
    ini.eraseSection(Section);
    ini.writeBool(Section, EnabledKey, settings.pasteKeyRulesEnabled);
    ini.writeInteger(Section, CountKey, int(settings.pasteKeyRules.size()));
    for (int i = 0; i < settings.pasteKeyRules.size(); ++i) {
        ini.writeString(Section, classKey(i), settings.pasteKeyRules[i].pattern);
        ini.writeInteger(Section, keyKey(i), settings.pasteKeyRules[i].pasteKey);
    }
}

} // namespace hanapot
