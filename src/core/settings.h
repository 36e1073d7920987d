#pragma once

#include "colorconv.h"
#include "pastekeyrules.h"
#include "shortcut.h"

#include <QString>

namespace hanapot {

class IniFile;

// Every option value of the program, one member per key of the settings file ("Section.Key"
// in the comments), each initialised to the key's default.
struct TSettings final {
    int windowWidth = 250;             // Window.Width, applied at the first showing
    int windowHeight = 310;            // Window.Height
    int windowLeft = 200;              // Window.Left
    int windowTop = 200;               // Window.Top
    int autoPasteInterval = 100;       // AutoPaste.Interval, milliseconds
    int miniWindowFormHide = 3000;     // MiniWindow.FormHide, auto-close wait in milliseconds
    bool windowStayOnTop = false;      // Window.StayOnTop
    bool windowPosSave = true;         // Window.PosSave
    bool autoPasteAutoPaste = true;    // AutoPaste.AutoPaste
    bool listColorListBgColor = true;  // ListColor.ListBgColor
    bool miniWindowVisible = false;    // MiniWindow.Visible
    bool autoPasteReturnKey = false;   // AutoPaste.ReturnKey
    int otherRegistPos = 0;            // Other.RegistPos (TRegistPos)
    int autoPastePasteKey = 0;         // AutoPaste.PasteKey, index into the paste keys
    bool miniWindowIconMode = false;   // MiniWindow.IconMode, auto-close of the main window
    bool windowCloseMinimize = true;   // Window.CloseMinimize
    bool windowMinimize = false;       // Window.Minimize, start without the main window
    bool otherTabGenreSave = true;     // Other.TabGenreSave
    bool windowAlphaBlend = false;     // Window.AlphaBlend
    bool windowAlphaBlendMain = false; // Window.AlphaBlendMain
    bool windowAlphaBlendMini = false; // Window.AlphaBlendMini
    bool miniWindowBigIcon = false;    // MiniWindow.BigIcon
    bool miniWindowAutoOpen = false;   // MiniWindow.AutoOpen
    bool miniWindowPosFix = false;     // MiniWindow.PosFix
    // Other.TabIndex: the tab to show. After reading it is 0 when Other.TabGenreSave is off,
    // because then the last run's tab is not restored; when writing it is the current tab.
    int otherTabIndex = 1;
    int dropDownGenreIndex = 0;                     // DropDown.GenreIndex, -1 for none
    int dropDownAAGenreIndex = 0;                   // DropDown.AAGenreIndex, -1 for none
    TColor listColorOddNumColor = 0x00FFE4DF;       // ListColor.OddNumColor
    TColor listColorEvenNumColor = 0x80000005;      // ListColor.EvenNumColor, the window colour
    TColor listColorSelectColor = 0x00F25A00;       // ListColor.SelectColor
    TShortCut hotKey = ShiftMask | CtrlMask | 0x42; // HotKey.HotKey, Shift+Ctrl+B
    QString aaFontName = QStringLiteral("ＭＳ Ｐゴシック"); // AA.FontName
    int aaFontSize = 12;                                    // AA.FontSize, points
    int aaWidth = 400;                                      // AA.Width
    int aaHeight = 400;                                     // AA.Height
    int aaPreviewWidth = 400;                               // AA.PreviewWidth
    int aaPreviewHeight = 400;                              // AA.PreviewHeight
    int windowAlphaBlendValue = 60; // Window.AlphaBlendValue, opacity in percent
    int historyMaxItem = 50;        // History.MaxItem
    // MiniWindow.Top and .Left: by default beside the main window's default place, left of its
    // frame, where it covers nothing of the main window.
    int miniWindowTop = 200;
    int miniWindowLeft = 150;

    // [PasteKeyRules]: the paste key chosen by the class of the target window. In use unless the
    // user turns it off, so that a terminal pastes out of the box: the shipped rules name only
    // programs that do not paste on Ctrl+V, so a choice of AutoPaste.PasteKey elsewhere holds.
    bool pasteKeyRulesEnabled = true;                           // PasteKeyRules.Enabled
    QList<PasteKeyRule> pasteKeyRules = shippedPasteKeyRules(); // PasteKeyRules.Count, ClassN, KeyN
    // Search.PopupMenuEntry: "検索(&F)..." at the top of the hot-key menu. Off by default, so that
    // the menu's entries stand where they always have.
    bool searchPopupMenuEntry = false;
    // AA.HoverPreview: the picture of the AA entry highlighted in the hot-key menu, or pointed at
    // in the AA tab, shows beside it.
    bool aaHoverPreview = true;

    // Held with the options but stored in GenreList.ini; the functions below leave them alone.
    bool pmFavorite = false; // FavPopupMenu.PmFavorite
    bool pmHistory = false;  // HisPopupMenu.PmHistory

    bool operator==(const TSettings &) const = default;
};

// How many entries the options dialog's lists of Other.RegistPos (TRegistPos) and
// AutoPaste.PasteKey hold: a value is an index into its list.
inline constexpr int RegistPosCount = 4;
inline constexpr int PasteKeyCount = 6;

// What the start-up object needs before any window exists.
struct StartupKeys final {
    bool windowMinimize = false;    // Window.Minimize
    bool miniWindowVisible = false; // MiniWindow.Visible

    bool operator==(const StartupKeys &) const = default;
};

// Reads every key that the main window's creation reads, in the file's table order, each with
// its default. Other.TabIndex is read only when Other.TabGenreSave is on; otherwise
// `otherTabIndex` becomes 0. Other.RegistPos and AutoPaste.PasteKey outside their lists take
// their defaults. The mini window's position is not touched.
void readMainWindowSettings(const IniFile &ini, TSettings &settings);

// Window.Minimize, then MiniWindow.Visible.
StartupKeys readStartupKeys(const IniFile &ini);

// MiniWindow.Top, then MiniWindow.Left.
void readMiniWindowPosition(const IniFile &ini, TSettings &settings);

// Writes every key in the order of the close query. The four position keys come first and only
// when Window.PosSave is on; otherwise the file keeps whatever positions it held.
void writeSettings(IniFile &ini, const TSettings &settings);

// The window alpha (0 to 255) for an opacity in percent: percent × 2.55 rounded to the nearest
// integer, ties to even.
int alphaFromPercent(int percent);

} // namespace hanapot
