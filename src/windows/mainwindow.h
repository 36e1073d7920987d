#pragma once

#include "paste/pasteengine.h"
#include "popup/popupguard.h"
#include "popup/popupmenu.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QBoxLayout;
class QKeyEvent;
class QComboBox;
class QDialog;
class QLineEdit;
class QListView;
class QMenu;
class QTabWidget;
class QToolButton;

namespace hanapot {

namespace platform {
class AutostartFolder;
class DesktopServices;
class GlobalHotKeys;
class WindowLayer;
} // namespace platform

class AAWindow;
class AppData;
class SearchResults;
struct SearchEntry;
class TfrmSearch;
struct OptionEffects;
class ItemListView;
class TfrmIcon;
class TItemList;
class UserMessages;

// The tray icon with its tip, shown: a start shows it as soon as it knows it is the only copy
// running, before the data and the windows are made (a start in the tray shows nothing else). The
// main window takes it over and gives it its menu and its clicks.
std::unique_ptr<QSystemTrayIcon> showTrayIcon();

// The main window: the favourites, the kaomoji of one genre, the AA titles of one AA genre and
// the history, one tab each, with a column of command buttons beside each list, and the tray
// icon through which the resident program is reached.
class TfrmMain final : public QWidget, public ProgramWindows {
    Q_OBJECT
public:
    enum Tab { tsFavorite = 0, tsKaomoji = 1, tsAA = 2, tsHistory = 3 };

    // `tray`: the tray icon the start showed already (showTrayIcon()); without it the window
    // makes its own.
    TfrmMain(AppData &appData, UserMessages &messages,
             std::unique_ptr<QSystemTrayIcon> tray = nullptr, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Shows the window as the tray menu's "メインウィンドウを表示(&O)" does.
    void mnuHanapotOpenClick();
    // Ends the program after saving everything.
    void sbQuit1Click();
    // Saves everything (the close query); the program goes on.
    void FormCloseQuery();
    // Enables the current tab's edit, delete, preview and delete-all buttons.
    void UpdateListButtons();
    // Runs a modal dialog by the main window's rule: held open, placed below the caption and
    // kept on the monitor, in front of the stay-on-top windows. A dialog is given the size it
    // asks for, unless `keepSize` says it has been sized already.
    int runDialog(QWidget &dialog, bool belowCaption = true, bool keepSize = false);
    // The copy and auto-paste commands go through `engine` (not owned).
    void setPasteEngine(PasteEngine *engine) noexcept { m_paste = engine; }
    // Keeping the window above others once it has been shown goes through `layer` (not owned);
    // without one only the first showing can be kept above.
    void setWindowLayer(platform::WindowLayer *layer) noexcept { m_layer = layer; }
    // Keeps the window, and the mini window, above other windows or not, without recreating
    // them.
    void setStayOnTop(bool on);
    // Records a text just used at the top of the history.
    void AddToHistory(const QString &text);

    // The hot key and the popup menu (mainwindow_popup.cpp).
    // The hot key is registered and released through `hotKeys` (not owned). Called once the
    // window and the data exist: it registers HotKey.HotKey under FHotKeyId at once.
    void setHotKeys(platform::GlobalHotKeys *hotKeys);
    // Releases the hot key; the program is ending.
    void releaseHotKey();
    // The hot key's handler: `id` is the id the pressed key was registered under.
    void WMHotKey(int id);
    // `hanapot --popup`: the menu at the pointer, as the hot key opens it.
    void popupCommand();
    // Opens the popup menu at `at` for `opener`, unless its guards refuse; returns when the menu
    // has closed (the chosen entry's action runs after that). True when the menu opened.
    bool openPopupMenu(PopupOpener opener, const QPoint &at);
    // Shows a built menu at a point and returns the chosen entry's command once it has closed.
    using PopupMenuRunner =
        std::function<std::optional<PopupCommand>(PopupMenuModel &menu, const QPoint &at)>;
    // Replaces the menu widget (tests script the user's choice); an empty runner restores it.
    void setPopupMenuRunner(PopupMenuRunner runner);

    // The mini window (mainwindow_mini.cpp).
    // The mini window (not owned) is shown, sized and kept on top by the main window's commands.
    void setMiniWindow(TfrmIcon *mini);
    // The tray menu's commands for the mini window: show or hide it, switch its size, fix its
    // place.
    void btnPopupMenuEventIconVisibleClick();
    void btnPopupMenuEventIconSizeClick();
    void mnuIconPosFixClick();
    // The size the window has on screen, frame included, once it is shown: before its first
    // showing, the stored size that showing gives it.
    QSize frameSizeWhenShown() const;
    // Shows the window with its frame's top-left corner at `at`, as the mini window opens it; a
    // first showing gives it its stored size before it is placed.
    void showAt(const QPoint &at);

    // The options dialog (mainwindow_options.cpp).
    // The tray menu's "設定(&S)..." and the tabs' "設定" buttons: the dialog on the page it was
    // last closed on.
    void mnuOptionClick();
    void sbOption1Click();
    // The tray menu's "ポップアップメニュー編集(&P)...": the dialog on its popup-menu page.
    void mnuPopupMenuEditClick();
    // The popup menu's edit entry: the dialog on its popup-menu page, at the point the menu was
    // opened at.
    void btnPopupMenuEventGenreEditClick(const QPoint &popupPoint);
    // The dialog registers the program for the login in `folder` (not owned).
    void setAutostartFolder(platform::AutostartFolder *folder) noexcept { m_autostart = folder; }

    // The About box, the help and the support links (mainwindow_about.cpp).
    // Addresses are opened through `desktop` (not owned).
    void setDesktopServices(platform::DesktopServices *desktop) noexcept { m_desktop = desktop; }
    void mnuVersionClick();
    void mnuHelpClick();
    void mnuHomePageClick();
    void mnuMailClick();
    // The About box opened from a dialog (the options dialog's "ﾊﾞｰｼﾞｮﾝ情報"): centred over it and
    // kept on its monitor.
    void openAboutBoxOver(QWidget &dialog);

    // The search (mainwindow_search.cpp). The search box appears above the tabs at Ctrl+F, or
    // when the user types while a list has the focus (the typed text starts the query); while it
    // holds a query, the results stand in place of the tabs. Escape clears it and goes back to
    // the list.
    void openSearch(const QString &typed = {});
    void closeSearch();
    // Uses a result as the list it came from would: copied and pasted; a text recorded in the
    // history unless it came from there; an AA title's picture read from its file.
    void useSearchResult(int row);
    // `hanapot --search` and the popup menu's "検索(&F)...": the search window at the pointer; the
    // result chosen there goes to the window the user was working in, as the menu's entries do.
    void searchCommand();
    TfrmSearch *searchWindow() const noexcept { return m_searchWindow; }

    // Whether the program's windows are kept above others now: the mini window's state, which
    // follows the stay-on-top setting and steps down while a dialog is open.
    bool windowsKeptOnTop() const override;
    void bringProgramToFront() override;

    QTabWidget *pcMain = nullptr;
    ItemListView *lbFavorite = nullptr;
    ItemListView *lbKaomoji = nullptr;
    ItemListView *lbAA = nullptr;
    ItemListView *lbHistory = nullptr;
    QComboBox *cbMain = nullptr;
    QComboBox *cbAA = nullptr;
    QLineEdit *edtSearch = nullptr;
    QListView *lbSearch = nullptr;

    QToolButton *sbAutoPaste1 = nullptr, *sbAutoPaste2 = nullptr, *sbAutoPaste3 = nullptr,
                *sbAutoPaste4 = nullptr;
    QToolButton *sbCopy1 = nullptr, *sbCopy2 = nullptr, *sbCopy3 = nullptr, *sbCopy4 = nullptr;
    QToolButton *sbAdd1 = nullptr, *sbAdd2 = nullptr, *sbAdd4 = nullptr;
    QToolButton *sbEdit1 = nullptr, *sbEdit2 = nullptr, *sbEdit4 = nullptr;
    QToolButton *sbDelete1 = nullptr, *sbDelete2 = nullptr, *sbDelete3 = nullptr,
                *sbDelete4 = nullptr;
    QToolButton *sbAAPreview = nullptr, *sbHistoryAllDelete = nullptr;
    QToolButton *sbGenreEdit = nullptr, *sbAAGenreEdit = nullptr;
    QToolButton *sbOption1 = nullptr, *sbOption2 = nullptr, *sbOption3 = nullptr,
                *sbOption4 = nullptr;

    QMenu *pmMain = nullptr;
    QAction *mnuAutoPaste = nullptr, *mnuCopy = nullptr, *mnuFavoriteAdd = nullptr,
            *mnuPopupMenuAdd = nullptr, *mnuSep1 = nullptr, *mnuAdd = nullptr,
            *mnuClipAdd = nullptr, *mnuEdit = nullptr, *mnuDelete = nullptr, *mnuMove = nullptr,
            *mnuUp = nullptr, *mnuDown = nullptr, *mnuIUp = nullptr, *mnuIDown = nullptr;
    QMenu *pmAdd = nullptr;
    QAction *mnuAddSub = nullptr, *mnuClipAddSub = nullptr, *mnuSep3 = nullptr,
            *mnuFavoriteAddSub = nullptr, *mnuPopupMenuAddSub = nullptr;
    QMenu *pmAAMain = nullptr;
    QAction *mnuAutoPasteAA = nullptr, *mnuCopyAA = nullptr, *mnuAAPreview = nullptr,
            *mnuAAAdd = nullptr, *mnuAAClipAdd = nullptr, *mnuAAEdit = nullptr,
            *mnuAADelete = nullptr, *mnuAAMove = nullptr, *mnuAAUp = nullptr, *mnuAADown = nullptr,
            *mnuAAIUp = nullptr, *mnuAAIDown = nullptr;
    QMenu *pmAA = nullptr;
    QAction *mnuAAAddSub = nullptr, *mnuAAClipAddSub = nullptr;
    QMenu *pmHistory = nullptr;
    QAction *mnuAutoPasteHistory = nullptr, *mnuCopyHistory = nullptr, *mnuHistoryDelete = nullptr,
            *mnuHitstoryAllDelete = nullptr;
    QMenu *pmTaskTray = nullptr;
    QMenu *mnuSmallWindow1 = nullptr;
    QAction *mnuVersion = nullptr, *mnuHelp = nullptr, *mnuMail = nullptr, *mnuHomePage = nullptr,
            *mnuPopupMenuEdit = nullptr, *mnuOption = nullptr;
    QMenu *mnuSupport = nullptr;
    QAction *mnuSep5 = nullptr, *mnuSmallWindowVisible = nullptr, *mnuBigIcon = nullptr,
            *mnuIconPosFix = nullptr, *mnuSep11 = nullptr;
    QAction *mnuHanapotOpen = nullptr, *mnuHanapotQuit = nullptr;
    QSystemTrayIcon *TrayIcon = nullptr;

    QTimer AutoScrollTimer;
    QTimer PerfectAutoHideTimer1;
    QTimer PerfectAutoHideTimer2;
    int AutoScrollStep = 0;

    bool FFirstShow = true;
    bool FHoldOpen = false;
    bool FAAEditMode = false;
    bool FAAFromClipboard = false;
    int FCaptionHeight = 0;
    int FHotKeyId = 0;
    bool FPopupShowing = false;
    // The page the options dialog opens on; the page it was closed on.
    int FOptionPageIndex = 0;
    // Set by the options dialog's OK, cleared once the opening command has seen it.
    bool FOptionsAccepted = false;

Q_SIGNALS:
    void quitFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window is this much taller than the favourites list (tab bar and margins).
    static constexpr int ExtraHeight = 34;

    // Construction (mainwindow.cpp).
    QWidget *makeTab(Tab tab, TItemList &model, ItemListView *&list, QComboBox **genres);
    QToolButton *makeButton(QWidget *parent, const QString &text, const QString &icon = {});
    void makeMenus();
    void makeTray(std::unique_ptr<QSystemTrayIcon> tray);
    void makeMiniWindowMenu();
    void pmTaskTrayPopup();
    void fillGenreBoxes();
    void applyWindowStyle();
    void storeWindowState();

    // Window life (mainwindow_shell.cpp).
    void FormResize();
    void TrayIconClick();
    void TrayIconMouseUp();
    void PerfectAutoHideTimer1Timer();
    void PerfectAutoHideTimer2Timer();
    static QList<QRect> monitorAreas();
    QMargins frameMargins() const;
    void keepReachable();
    void applyKeptAbove();
    int execMenu(QMenu &menu, const QPoint &at);
    // A tab's "登録" button: `menu` drops down below it while the button is drawn pressed. The
    // command chosen runs once the menu has closed and the button has come up, so that the window
    // it opens does not find the button still pressed.
    void dropDownMenu(QToolButton &button, QMenu &menu);
    // Whether the options dialog or an About box is on screen now.
    bool optionsDialogShowing() const;
    bool aboutBoxShowing() const;

    // The lists (mainwindow_lists.cpp).
    void connectList(ItemListView *view, TItemList &list, Tab tab);
    TItemList *tabList(int tab);
    ItemListView *tabView(int tab);
    int currentTab() const;
    void saveKaomoji();
    void updateHistoryButtons();
    void listPressed(Tab tab, int row);
    void listRightReleased(Tab tab);
    void listDragMoved(Tab tab, int row);
    void listDropped(Tab tab, int row);
    void AutoScrollTimerTimer();
    void useSelected(Tab tab, bool autoPaste);
    void sbAdd1Click(QToolButton *button);
    void mnuAddSubClick();
    void sbEdit1Click();
    void deleteSelected(Tab tab);
    void moveSelected(int direction);
    void mnuClipAddSubClick();
    void mnuFavoriteAddSubClick();
    void mnuPopupMenuAddSubClick();
    void sbHistoryAllDeleteClick();
    void pmMainPopup();
    void pmAddPopup();
    void pmHistoryPopup();
    bool clipboardHasText() const;
    QString clipboardText() const;

    // The AA tab (mainwindow_aa.cpp).
    void makeAAMenus();
    bool hasAAGenre() const;
    void updateAAButtons();
    void saveAATitles();
    void useAA(bool autoPaste);
    void sbAAPreviewClick();
    void sbAdd4Click();
    void openAAAdd(int mode);
    void sbEdit4Click();
    void sbDelete4Click();
    void moveAA(int direction);
    void pmAAMainPopup();
    void pmAAPopup();
    int runAAWindow(AAWindow &window);

    // The genre editors (mainwindow_genres.cpp).
    void connectGenreEditors();
    void sbGenreEditClick();
    void sbAAGenreEditClick();

    // The search (mainwindow_search.cpp).
    void makeSearch(QBoxLayout &layout);
    void makeSearchWidgets();
    void searchTextChanged(const QString &text);
    void useSearchEntry(const SearchEntry &entry);
    // Opens the search window at `at`; the paste target has been remembered already.
    void showSearchWindow(const QPoint &at);
    bool searchKey(QObject *watched, QKeyEvent &key);

    // The options dialog (mainwindow_options.cpp).
    enum class OptionsPlacement { LikeMainWindow, AtPoint };
    void openOptions(OptionsPlacement placement, bool popupPage, const QPoint &popupPoint);
    OptionEffects optionEffects();

    // The popup menu (mainwindow_popup.cpp).
    OpenWindows openWindows() const;
    void runPopupCommand(const PopupCommand &command);
    std::optional<QString> readPopupAAEntry(const PopupCommandSteps &steps);

    AppData &m_data;
    UserMessages &m_messages;
    PasteEngine *m_paste = nullptr;
    platform::WindowLayer *m_layer = nullptr;
    platform::GlobalHotKeys *m_hotKeys = nullptr;
    platform::DesktopServices *m_desktop = nullptr;
    platform::AutostartFolder *m_autostart = nullptr;
    // The options dialog and the About box while they exist.
    QPointer<QDialog> m_frmOption;
    QPointer<QDialog> m_frmVersion;
    // Where the popup menu was last opened: its edit entry opens the options dialog there.
    QPoint m_popupPoint;
    PopupMenuRunner m_popupMenuRunner;
    SearchResults *m_searchResults = nullptr;
    QBoxLayout *m_searchLayout = nullptr; // where the search box goes once it is made
    TfrmSearch *m_searchWindow = nullptr; // made at the first search; a child of the window
    QPointer<TfrmIcon> m_mini;
    // The frame the window manager gave the window when it was last shown.
    mutable QMargins m_knownFrame;
    bool m_quitting = false;
    bool m_resizing = false;
    // Whether the window is kept above others now (the stay-on-top setting, dropped while a
    // dialog is open).
    bool m_keptAbove = false;
    // The size the first showing gives the window: the stored one, made to fit a monitor.
    QSize m_startSize;
    // Where the window was put and how large it was made when it was last shown: while it is
    // there, the stored values stand, so that merely showing the window changes nothing.
    QPoint m_placedAt;
    QSize m_placedSize;
};

} // namespace hanapot
