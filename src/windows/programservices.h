#pragma once

#include "paste/pasteengine.h"
#include "popup/popupguard.h"

#include <QString>

class QMenu;
class QPoint;
class QSize;
class QWidget;

namespace hanapot {

class SearchIndex;
struct SearchEntry;

// What a window asks of the program for anything beyond itself: the paste, dialogs run by the
// program's rule, the flows that other windows take part in. The program (the conductor) is the
// only place that knows every window; a window knows only this.
class ProgramServices {
public:
    virtual ~ProgramServices() = default;

    // --- The dialog rule ---------------------------------------------------------------------
    // FHoldOpen: while it is set, the main window is held open (it does not close by itself when
    // the pointer leaves it) and the hot key asks for nothing to be held open afterwards.
    virtual bool holdOpen() const = 0;
    virtual void setHoldOpen(bool on) = 0;
    // Runs a modal dialog by the rule: held open, placed below the main window's caption and kept
    // on the monitor, in front of the stay-on-top windows (which step down meanwhile). A dialog
    // is given the size it asks for, unless `keepSize` says it has been sized already.
    virtual int runDialog(QWidget &dialog, bool belowCaption = true, bool keepSize = false) = 0;
    // Runs a context menu at `at` while the windows are held open.
    virtual void execMenu(QMenu &menu, const QPoint &at) = 0;

    // --- The paste ---------------------------------------------------------------------------
    virtual void copy(const QString &text, PasteEngine::History history) = 0;
    virtual void autoPaste(const QString &text, PasteEngine::History history) = 0;
    // The index of every list as it is now, for a search that opens.
    virtual SearchIndex searchIndex() = 0;
    // Uses a search result as the list it came from would.
    virtual void useSearchEntry(const SearchEntry &entry) = 0;

    // --- Flows a window starts ---------------------------------------------------------------
    // The "設定" buttons: the options dialog on the page it was last closed on.
    virtual void sbOption1Click() = 0;
    // The "終了" buttons: everything is saved and the program ends.
    virtual void sbQuit1Click() = 0;
    // Whether the program is ending.
    virtual bool quitting() const = 0;
    // Opens the popup menu at `at`, unless its guards refuse; true when it opened.
    virtual bool openPopupMenu(PopupOpener opener, const QPoint &at) = 0;

    // --- The main window, as the mini window opens it ---------------------------------------
    virtual bool mainWindowShowing() const = 0;
    // Its size on screen, frame included, once it is shown.
    virtual QSize mainWindowFrameSize() const = 0;
    // Shows it with its frame's top-left corner at `at`.
    virtual void showMainWindowAt(const QPoint &at) = 0;

protected:
    ProgramServices() = default;
    ProgramServices(const ProgramServices &) = default;
    ProgramServices &operator=(const ProgramServices &) = default;
};

} // namespace hanapot
