#include "settings.h"

#include "inifile.h"

#include <QStringView>
#include <array>
#include <cstddef>
#include <variant>

namespace hanapot {

namespace {

// A key's type is its member's type: int for Integer, bool for Boolean (written as "1"/"0"),
// TColor for Colour (a name or "$" and hexadecimal), TShortCut for HotKey (text such as
// "Shift+Ctrl+B") and QString for Text (verbatim).
using SettingMember = std::variant<int TSettings::*, bool TSettings::*, TColor TSettings::*,
                                   TShortCut TSettings::*, QString TSettings::*>;

// Who reads a key at start: the main window's creation reads almost all of them; the mini
// window reads its own position when it is created.
enum class Reader { MainWindow, MiniWindow };

struct SettingKey {
    QStringView section;
    QStringView key;
    SettingMember member;
    Reader reader = Reader::MainWindow;
    // Written only while Window.PosSave is on, so that a user who fixed the layout by switching
    // position saving off keeps the positions in the file.
    bool position = false;
};

using T = TSettings;
constexpr Reader Mini = Reader::MiniWindow;
constexpr Reader Main = Reader::MainWindow;

// Every key of the settings file in the order of reading. The default of a key is its member's
// value in a default-constructed TSettings.
constexpr std::array<SettingKey, 41> kKeys{{
    {u"Window", u"Width", &T::windowWidth},
    {u"Window", u"Height", &T::windowHeight},
    {u"Window", u"Left", &T::windowLeft, Main, true},
    {u"Window", u"Top", &T::windowTop, Main, true},
    {u"AutoPaste", u"Interval", &T::autoPasteInterval},
    {u"MiniWindow", u"FormHide", &T::miniWindowFormHide},
    {u"Window", u"StayOnTop", &T::windowStayOnTop},
    {u"Window", u"PosSave", &T::windowPosSave},
    {u"AutoPaste", u"AutoPaste", &T::autoPasteAutoPaste},
    {u"ListColor", u"ListBgColor", &T::listColorListBgColor},
    {u"MiniWindow", u"Visible", &T::miniWindowVisible},
    {u"AutoPaste", u"ReturnKey", &T::autoPasteReturnKey},
    {u"Other", u"RegistPos", &T::otherRegistPos},
    {u"AutoPaste", u"PasteKey", &T::autoPastePasteKey},
    {u"MiniWindow", u"IconMode", &T::miniWindowIconMode},
    {u"Window", u"CloseMinimize", &T::windowCloseMinimize},
    {u"Window", u"Minimize", &T::windowMinimize},
    {u"Other", u"TabGenreSave", &T::otherTabGenreSave},
    {u"Window", u"AlphaBlend", &T::windowAlphaBlend},
    {u"Window", u"AlphaBlendMain", &T::windowAlphaBlendMain},
    {u"Window", u"AlphaBlendMini", &T::windowAlphaBlendMini},
    {u"MiniWindow", u"BigIcon", &T::miniWindowBigIcon},
    {u"MiniWindow", u"AutoOpen", &T::miniWindowAutoOpen},
    {u"MiniWindow", u"PosFix", &T::miniWindowPosFix},
    {u"Other", u"TabIndex", &T::otherTabIndex},
    {u"DropDown", u"GenreIndex", &T::dropDownGenreIndex},
    {u"DropDown", u"AAGenreIndex", &T::dropDownAAGenreIndex},
    {u"ListColor", u"OddNumColor", &T::listColorOddNumColor},
    {u"ListColor", u"EvenNumColor", &T::listColorEvenNumColor},
    {u"ListColor", u"SelectColor", &T::listColorSelectColor},
    {u"HotKey", u"HotKey", &T::hotKey},
    {u"AA", u"FontName", &T::aaFontName},
    {u"AA", u"FontSize", &T::aaFontSize},
    {u"AA", u"Width", &T::aaWidth},
    {u"AA", u"Height", &T::aaHeight},
    {u"AA", u"PreviewWidth", &T::aaPreviewWidth},
    {u"AA", u"PreviewHeight", &T::aaPreviewHeight},
    {u"Window", u"AlphaBlendValue", &T::windowAlphaBlendValue},
    {u"History", u"MaxItem", &T::historyMaxItem},
    {u"MiniWindow", u"Top", &T::miniWindowTop, Mini, true},
    {u"MiniWindow", u"Left", &T::miniWindowLeft, Mini, true},
}};

// The order of the close query. On a new file it also decides the order of the sections, so
// the position keys put MiniWindow second only when they are written.
constexpr std::array<SettingMember, 41> kWriteOrder{{
    &T::windowLeft,
    &T::windowTop,
    &T::miniWindowTop,
    &T::miniWindowLeft,
    &T::windowWidth,
    &T::windowHeight,
    &T::autoPasteInterval,
    &T::miniWindowFormHide,
    &T::windowStayOnTop,
    &T::windowPosSave,
    &T::autoPasteAutoPaste,
    &T::listColorListBgColor,
    &T::miniWindowVisible,
    &T::autoPasteReturnKey,
    &T::otherRegistPos,
    &T::autoPastePasteKey,
    &T::miniWindowIconMode,
    &T::windowCloseMinimize,
    &T::windowMinimize,
    &T::otherTabGenreSave,
    &T::windowAlphaBlend,
    &T::windowAlphaBlendMain,
    &T::windowAlphaBlendMini,
    &T::windowAlphaBlendValue,
    &T::miniWindowBigIcon,
    &T::miniWindowAutoOpen,
    &T::miniWindowPosFix,
    &T::otherTabIndex,
    &T::dropDownGenreIndex,
    &T::dropDownAAGenreIndex,
    &T::listColorOddNumColor,
    &T::listColorEvenNumColor,
    &T::listColorSelectColor,
    &T::hotKey,
    &T::aaFontName,
    &T::aaFontSize,
    &T::aaWidth,
    &T::aaHeight,
    &T::aaPreviewWidth,
    &T::aaPreviewHeight,
    &T::historyMaxItem,
}};

constexpr std::size_t keyIndexOf(const SettingMember &member)
{
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i].member == member) {
            return i;
        }
    }
    return kKeys.size();
}

// Each key is written exactly once, and the keys that depend on Window.PosSave are written
// before all others, as the close query has always done.
constexpr bool writeOrderIsComplete()
{
    std::array<int, kKeys.size()> written{};
    bool pastPositions = false;
    for (const SettingMember &member : kWriteOrder) {
        const std::size_t index = keyIndexOf(member);
        if (index == kKeys.size() || written[index]++ != 0) {
            return false;
        }
        if (!kKeys[index].position) {
            pastPositions = true;
        } else if (pastPositions) {
            return false;
        }
    }
    return true;
}
static_assert(writeOrderIsComplete());

int readValue(const IniFile &ini, const SettingKey &key, int def)
{
    return ini.readInteger(key.section, key.key, def);
}

bool readValue(const IniFile &ini, const SettingKey &key, bool def)
{
    return ini.readBool(key.section, key.key, def);
}

TColor readValue(const IniFile &ini, const SettingKey &key, TColor def)
{
    // A text that is neither a colour name nor a number takes the default: failing here would
    // leave the rest of the options unread.
    return stringToColor(ini.readString(key.section, key.key, colorToString(def))).value_or(def);
}

TShortCut readValue(const IniFile &ini, const SettingKey &key, TShortCut def)
{
    // A missing key gives the default hot key; a text that names no key gives no hot key (0).
    return textToShortCut(ini.readString(key.section, key.key, shortCutToText(def)));
}

QString readValue(const IniFile &ini, const SettingKey &key, const QString &def)
{
    return ini.readString(key.section, key.key, def);
}

void writeValue(IniFile &ini, const SettingKey &key, int value)
{
    ini.writeInteger(key.section, key.key, value);
}

void writeValue(IniFile &ini, const SettingKey &key, bool value)
{
    ini.writeBool(key.section, key.key, value);
}

void writeValue(IniFile &ini, const SettingKey &key, TColor value)
{
    ini.writeString(key.section, key.key, colorToString(value));
}

void writeValue(IniFile &ini, const SettingKey &key, TShortCut value)
{
    ini.writeString(key.section, key.key, shortCutToText(value));
}

void writeValue(IniFile &ini, const SettingKey &key, const QString &value)
{
    ini.writeString(key.section, key.key, value);
}

void readKey(const IniFile &ini, const SettingKey &key, TSettings &settings)
{
    static const TSettings defaults;
    std::visit([&](auto member) { settings.*member = readValue(ini, key, defaults.*member); },
               key.member);
}

void writeKey(IniFile &ini, const SettingKey &key, const TSettings &settings)
{
    std::visit([&](auto member) { writeValue(ini, key, settings.*member); }, key.member);
}

} // namespace

void readMainWindowSettings(const IniFile &ini, TSettings &settings)
{
    for (const SettingKey &key : kKeys) {
        if (key.reader != Reader::MainWindow) {
            continue;
        }
        // Other.TabGenreSave comes just before in the table, so its new value decides.
        if (key.member == SettingMember(&TSettings::otherTabIndex) && !settings.otherTabGenreSave) {
            settings.otherTabIndex = 0;
            continue;
        }
        readKey(ini, key, settings);
    }
    // An index that names no entry of its list would leave the options dialog's box empty, be
    // stored back as -1 by OK, and put a new item nowhere.
    static const TSettings defaults;
    if (settings.otherRegistPos < 0 || settings.otherRegistPos >= RegistPosCount)
        settings.otherRegistPos = defaults.otherRegistPos;
    if (settings.autoPastePasteKey < 0 || settings.autoPastePasteKey >= PasteKeyCount)
        settings.autoPastePasteKey = defaults.autoPastePasteKey;
    readPasteKeyRules(ini, settings);
    settings.searchPopupMenuEntry =
        ini.readBool(u"Search", u"PopupMenuEntry", TSettings().searchPopupMenuEntry);
    settings.aaHoverPreview = ini.readBool(u"AA", u"HoverPreview", TSettings().aaHoverPreview);
}

StartupKeys readStartupKeys(const IniFile &ini)
{
    TSettings settings;
    readKey(ini, kKeys[keyIndexOf(&TSettings::windowMinimize)], settings);
    readKey(ini, kKeys[keyIndexOf(&TSettings::miniWindowVisible)], settings);
    return {settings.windowMinimize, settings.miniWindowVisible};
}

void readMiniWindowPosition(const IniFile &ini, TSettings &settings)
{
    for (const SettingKey &key : kKeys) {
        if (key.reader == Reader::MiniWindow) {
            readKey(ini, key, settings);
        }
    }
}

void writeSettings(IniFile &ini, const TSettings &settings)
{
    for (const SettingMember &member : kWriteOrder) {
        const SettingKey &key = kKeys[keyIndexOf(member)];
        if (key.position && !settings.windowPosSave) {
            continue;
        }
        writeKey(ini, key, settings);
    }
    writePasteKeyRules(ini, settings);
    // Like the rules: a file that never had the section gets it only for a value of the user's.
    if (ini.sectionExists(u"Search") ||
        settings.searchPopupMenuEntry != TSettings().searchPopupMenuEntry)
        ini.writeBool(u"Search", u"PopupMenuEntry", settings.searchPopupMenuEntry);
    // The same for a key of a section every file has.
    if (ini.keyExists(u"AA", u"HoverPreview") ||
        settings.aaHoverPreview != TSettings().aaHoverPreview)
        ini.writeBool(u"AA", u"HoverPreview", settings.aaHoverPreview);
}

int alphaFromPercent(int percent)
{
    // percent × 2.55 exactly, as percent × 255 / 100: in binary floating point 50 × 2.55 falls
    // just below 127.5 and would round to 127.
    const qint64 scaled = (percent < 0 ? -qint64{percent} : qint64{percent}) * 255;
    qint64 alpha = scaled / 100;
    const qint64 remainder = scaled % 100;
    if (remainder > 50 || (remainder == 50 && alpha % 2 != 0)) {
        ++alpha;
    }
    return static_cast<int>(percent < 0 ? -alpha : alpha);
}

} // namespace hanapot
