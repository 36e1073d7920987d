#pragma once

namespace hanapot {

// Which of the program's windows are open when the popup menu is asked for.
struct OpenWindows {
    // While one of these is open the menu does not open: its entries would change what the
    // dialog is editing behind its back.
    bool frmAdd = false;       // new-item dialog
    bool frmEdit = false;      // item edit dialog
    bool frmOption = false;    // options dialog (and the popup-genre picker, opened from it)
    bool frmGenre = false;     // kaomoji genre editor
    bool frmAAAdd = false;     // AA add/edit dialog
    bool frmAAPreview = false; // AA preview
    bool frmAAGenre = false;   // AA genre editor
    // These do not hold the menu back.
    bool frmAbout = false;
    bool messageBox = false;
};

// Where the request to open the menu came from.
enum class PopupOpener {
    HotKey,     // the global hot key (or `hanapot --popup`)
    MiniWindow, // a right click on the mini window
};

struct PopupRequest {
    PopupOpener opener = PopupOpener::HotKey;
    // The hot key's id as the key press names it, and the id it was registered under; only the
    // hot key compares them.
    int hotKeyId = 0;
    int FHotKeyId = 0;
    bool FPopupShowing = false;
    bool FHoldOpen = false;
    OpenWindows windows;
};

// What to do with a request, and the state of the two flags around the menu.
struct PopupDecision {
    enum class Outcome {
        Open,
        OtherHotKey, // not our hot key's id
        MenuShowing, // the menu is already up (a press handled inside its own loop)
        DialogOpen,  // one of the blocking windows is open
    };
    Outcome outcome = Outcome::Open;
    // FHoldOpen while the menu is shown: the hot key holds the main window open so it does not
    // close itself under the menu; the mini window leaves the flag as it is.
    bool holdOpenWhileShown = false;
    // FHoldOpen once the menu has closed. The hot key gives back what was there before, so a
    // menu opened over a message box does not let the main window close under that box.
    bool holdOpenAfter = false;

    bool opens() const noexcept { return outcome == Outcome::Open; }
};

// The checks of the hot key's handler (`WMHotKey`) and of the mini window's right click, in
// their order: the id (hot key only), FPopupShowing, the blocking windows. The caller reads
// the pointer position before asking, opens the menu there when told to and clears
// FPopupShowing once the menu has closed.
PopupDecision decidePopup(const PopupRequest &request);

} // namespace hanapot
