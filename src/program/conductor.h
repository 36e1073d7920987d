#pragma once

#include "lists/itemsearch.h"
#include "paste/pasteengine.h"
#include "popup/popupguard.h"
#include "popup/popupmenu.h"
#include "popup/popuppalette.h"
#include "windows/programservices.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace hanapot {

namespace platform {
class AutostartFolder;
class DesktopShortcut;
class Clipboard;
class DesktopServices;
class GlobalHotKeys;
class KeyInjector;
class WindowLayer;
class WindowSystem;
} // namespace platform

class AppData;
class Notifications;
class TfrmIcon;
class TfrmMain;
class TfrmSearch;
class UserMessages;
struct OptionEffects;

// What the program reaches the desktop through. Not owned: whoever makes the conductor keeps
// them alive as long as it lives (the start its real backends, a test its fakes).
struct ProgramPlatform final {
    platform::Clipboard &clipboard;
    platform::KeyInjector &keyInjector;
    platform::WindowSystem &windowSystem;
    // Keeping windows above others once shown; without one only a first showing can be.
    platform::WindowLayer *windowLayer = nullptr;
    // Opening addresses (help, the home page, mail); without one nothing opens.
    platform::DesktopServices *desktop = nullptr;
    // The folder the login start entry goes into.
    platform::AutostartFolder *autostart = nullptr;
};

// The tray icon with its tip, shown: a start shows it as soon as it knows it is the only copy
// running, before the data and the windows are made (a start in the tray shows nothing else). The
// conductor takes it over and gives it its menu and its clicks.
std::unique_ptr<QSystemTrayIcon> showTrayIcon();

// The program: owns the data, the paste engine and the windows, and runs every flow that reaches
// past one window. The tray icon and its menu, the commands from outside, the hot key and
// `--popup` (and the mini window's right button) opening the popup menu and pasting its choice,
// `--search`, the options dialog, the About box and the help, quitting; and the dialog rule every
// window runs its dialogs by. The windows only draw and report; they reach the program through
// ProgramServices.
class Conductor final : public QObject, public ProgramServices, public ProgramWindows {
    Q_OBJECT
public:
    // `tray`: the tray icon the start showed already (showTrayIcon()); without it the conductor
    // shows its own.
    Conductor(std::unique_ptr<AppData> data, UserMessages &messages, ProgramPlatform platform,
              std::unique_ptr<QSystemTrayIcon> tray = nullptr);
    ~Conductor() override;

    AppData &data() noexcept { return *m_data; }
    TfrmMain &mainWindow() noexcept { return *m_main; }
    TfrmIcon &miniWindow() noexcept { return *m_mini; }
    PasteEngine &pasteEngine() noexcept { return *m_paste; }

    // --- Start and quit (conductor.cpp) -------------------------------------------------------
    // A command from outside (a later invocation, a termination request) as it came over the
    // socket: "show", "quit", "popup" or "search", the last two with the invocation's activation
    // token (core/outsidecommand.h).
    void runCommand(const QString &line);
    // The tray menu's "メインウィンドウを表示(&O)" and `--show`.
    void mnuHanapotOpenClick();
    // Ends the program after saving everything; quitFinished follows once it is done.
    void sbQuit1Click() override;
    bool quitting() const override { return m_quitting; }
    // Saves everything (the close query); the program goes on.
    void FormCloseQuery();

    // --- The tray and its menu (conductor_tray.cpp) -------------------------------------------
    QMenu *pmTaskTray = nullptr;
    QMenu *mnuSmallWindow1 = nullptr;
    QAction *mnuVersion = nullptr, *mnuHelp = nullptr, *mnuMail = nullptr, *mnuHomePage = nullptr,
            *mnuPopupMenuEdit = nullptr, *mnuOption = nullptr;
    QMenu *mnuSupport = nullptr;
    QAction *mnuSep5 = nullptr, *mnuSmallWindowVisible = nullptr, *mnuBigIcon = nullptr,
            *mnuIconPosFix = nullptr, *mnuSep11 = nullptr;
    QAction *mnuHanapotOpen = nullptr, *mnuHanapotQuit = nullptr;
    QSystemTrayIcon *TrayIcon = nullptr;
    // The tray menu's commands for the mini window: show or hide it, switch its size, fix its
    // place.
    void btnPopupMenuEventIconVisibleClick();
    void btnPopupMenuEventIconSizeClick();
    void mnuIconPosFixClick();
    // What the user is told of out of sight of the windows; the tray icon's messages unless
    // replaced (tests record them).
    Notifications &notifications() noexcept { return *m_notifications; }
    void setNotifications(std::unique_ptr<Notifications> notifications);

    // --- The hot key, the popup menu and the search window (conductor_popup.cpp) -------------
    // The hot key is registered and released through `hotKeys` (not owned). Called once the
    // windows exist: it registers HotKey.HotKey under FHotKeyId at once.
    void setHotKeys(platform::GlobalHotKeys *hotKeys);
    // Releases the hot key; the program is ending.
    void releaseHotKey();
    // The hot key's handler: `id` is the id the pressed key was registered under.
    void WMHotKey(int id);
    // `hanapot --popup`: the menu at the pointer, as the hot key opens it.
    void popupCommand();
    // Opens the popup menu at `at` for `opener`, unless its guards refuse; returns when the menu
    // has closed (the chosen entry's action runs after that). True when the menu opened.
    bool openPopupMenu(PopupOpener opener, const QPoint &at) override;
    // Shows a built menu at a point and returns the chosen entry's command once it has closed.
    using PopupMenuRunner =
        std::function<std::optional<PopupCommand>(PopupMenuModel &menu, const QPoint &at)>;
    // Replaces the menu widget (tests script the user's choice); an empty runner restores it.
    void setPopupMenuRunner(PopupMenuRunner runner);
    // Where a menu cannot open by itself at the pointer (Wayland), or with HANAPOT_POPUP_PALETTE=1
    // in the environment, the menu is a window of the program's own, made at its first opening
    // and kept for the next. A choice leaves it on screen while the command runs, so that the
    // program is still the window in front as it sets the clipboard; closePalette() takes it
    // away, at the latest once the command has run.
    static bool popupAsPalette();
    PopupPalette *popupPalette() const noexcept { return m_popupPalette.get(); }
    void closePalette();
    // `hanapot --search` and the popup menu's "検索(&F)...": the search window at the pointer; the
    // result chosen there goes to the window the user was working in, as the menu's entries do.
    void searchCommand();
    TfrmSearch *searchWindow() const noexcept { return m_searchWindow; }
    // Takes away the search window left on screen by its choice, at the latest once the choice
    // has been used.
    void closeSearchWindow();
    // The index is kept from one search to the next and brought up to date as it opens.
    SearchIndex searchIndex() override;
    void useSearchEntry(const SearchEntry &entry) override;

    // --- The options dialog, the About box and the help (conductor_options.cpp) --------------
    // The tray menu's "設定(&S)...": the dialog on the page it was last closed on.
    void mnuOptionClick();
    // The tabs' "設定" buttons, likewise.
    void sbOption1Click() override;
    // The tray menu's "ポップアップメニュー編集(&P)...": the dialog on its popup-menu page.
    void mnuPopupMenuEditClick();
    // The popup menu's edit entry: the dialog on its popup-menu page, at the point the menu was
    // opened at.
    void btnPopupMenuEventGenreEditClick(const QPoint &popupPoint);
    void mnuVersionClick();
    void mnuHelpClick();
    void mnuHomePageClick();
    void mnuMailClick();
    // The About box opened from a dialog (the options dialog's "ﾊﾞｰｼﾞｮﾝ情報"): centred over it and
    // kept on its monitor.
    void openAboutBoxOver(QWidget &dialog);
    // Addresses are opened through `desktop` (not owned).
    void setDesktopServices(platform::DesktopServices *desktop) noexcept { m_desktop = desktop; }
    // The options dialog registers the program for the login in `folder` (not owned).
    void setAutostartFolder(platform::AutostartFolder *folder) noexcept { m_autostart = folder; }
    // Where the options dialog registers the hot key with the desktop (not owned); none where
    // the desktop takes no registration from a program.
    void setDesktopShortcut(platform::DesktopShortcut *shortcut) noexcept
    {
        m_desktopShortcut = shortcut;
    }

    // --- The dialog rule (conductor.cpp) -------------------------------------------------------
    bool holdOpen() const override { return FHoldOpen; }
    void setHoldOpen(bool on) override { FHoldOpen = on; }
    int runDialog(QWidget &dialog, bool belowCaption = true, bool keepSize = false) override;
    void execMenu(QMenu &menu, const QPoint &at) override;
    // Keeps the main window and the mini window above other windows or not, without recreating
    // them.
    void setStayOnTop(bool on);

    // --- What the windows ask for -------------------------------------------------------------
    void copy(const QString &text, PasteEngine::History history) override;
    void autoPaste(const QString &text, PasteEngine::History history) override;
    bool mainWindowShowing() const override;
    QSize mainWindowFrameSize() const override;
    void showMainWindowAt(const QPoint &at) override;

    // Whether the program's windows are kept above others now: the mini window's state, which
    // follows the stay-on-top setting and steps down while a dialog is open.
    bool windowsKeptOnTop() const override;
    void bringProgramToFront() override;
    void handFocusBack() override;

    bool FHoldOpen = false;
    int FCaptionHeight = 0;
    int FHotKeyId = 0;
    bool FPopupShowing = false;
    // The page the options dialog opens on; the page it was closed on.
    int FOptionPageIndex = 0;
    // Set by the options dialog's OK, cleared once the opening command has seen it.
    bool FOptionsAccepted = false;

Q_SIGNALS:
    // Quit has saved everything and closed the windows: the event loop can end.
    void quitFinished();

private:
    // The tray (conductor_tray.cpp).
    void makeTray(std::unique_ptr<QSystemTrayIcon> tray);
    void makeMiniWindowMenu();
    void pmTaskTrayPopup();
    void TrayIconClick();
    void TrayIconMouseUp();

    // The popup menu (conductor_popup.cpp).
    OpenWindows openWindows() const;
    // Pastes `text` into the window the user was working in, and tells the user when it did
    // not get there.
    void pasteAndReport(const QString &text, PasteEngine::History history);
    void runPopupCommand(const PopupCommand &command);
    std::optional<QString> readPopupAAEntry(const PopupCommandSteps &steps);
    // Opens the search window at `at`; the paste target has been remembered already.
    void showSearchWindow(const QPoint &at);

    // The options dialog (conductor_options.cpp).
    enum class OptionsPlacement { LikeMainWindow, AtPoint };
    void openOptions(OptionsPlacement placement, bool popupPage, const QPoint &popupPoint);
    OptionEffects optionEffects();
    // Another program changed the settings file: its values take effect as the options dialog's
    // OK makes them take effect.
    void applyOutsideSettings(const TSettings &before);
    // Whether the options dialog or an About box is on screen now.
    bool optionsDialogShowing() const;
    bool aboutBoxShowing() const;

    std::unique_ptr<AppData> m_data;
    UserMessages &m_messages;
    ProgramPlatform m_platform;
    platform::GlobalHotKeys *m_hotKeys = nullptr;
    platform::DesktopServices *m_desktop = nullptr;
    platform::AutostartFolder *m_autostart = nullptr;
    platform::DesktopShortcut *m_desktopShortcut = nullptr;
    std::unique_ptr<PasteEngine> m_paste;
    std::unique_ptr<Notifications> m_notifications;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmIcon> m_mini;
    // The options dialog and the About box while they exist.
    QPointer<QDialog> m_frmOption;
    QPointer<QDialog> m_frmVersion;
    // Where the popup menu was last opened: its edit entry opens the options dialog there.
    QPoint m_popupPoint;
    PopupMenuRunner m_popupMenuRunner;
    // The activation token of the command being run, for the window it opens.
    QString m_activationToken;
    TfrmSearch *m_searchWindow = nullptr; // made at the first search; a child of the main window
    KeptSearchIndex m_searchIndex;
    std::unique_ptr<PopupPalette> m_popupPalette;
    bool m_quitting = false;
};

} // namespace hanapot
