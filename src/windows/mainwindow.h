#pragma once

#include <QTimer>
#include <QWidget>

class QAction;
class QBoxLayout;
class QKeyEvent;
class QComboBox;
class QLineEdit;
class QListView;
class QMenu;
class QTabWidget;
class QToolButton;

namespace hanapot {

namespace platform {
class WindowLayer;
} // namespace platform

class AAWindow;
class AppData;
class ProgramServices;
class SearchResults;
class ItemListView;
class TItemList;
class UserMessages;

// The main window: the favourites, the kaomoji of one genre, the AA titles of one AA genre and
// the history, one tab each, with a column of command buttons beside each list. What reaches
// beyond its own lists (the paste, dialogs by the program's rule, the options, quitting) it asks
// of the program.
class TfrmMain final : public QWidget {
    Q_OBJECT
public:
    enum Tab { tsFavorite = 0, tsKaomoji = 1, tsAA = 2, tsHistory = 3 };

    TfrmMain(AppData &appData, UserMessages &messages, ProgramServices &program,
             QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Saves everything (the close query); the program goes on.
    void FormCloseQuery();
    // Enables the current tab's edit, delete, preview and delete-all buttons.
    void UpdateListButtons();
    // Keeping the window above others once it has been shown goes through `layer` (not owned);
    // without one only the first showing can be kept above.
    void setWindowLayer(platform::WindowLayer *layer) noexcept { m_layer = layer; }
    // Keeps the window above other windows or not, without recreating it.
    void setStayOnTop(bool on);
    // Whether the window is kept above others now.
    bool keptOnTop() const noexcept { return m_keptAbove; }
    // Records a text just used at the top of the history.
    void AddToHistory(const QString &text);

    // The frame the window manager gives the window: the one it has, or had when last shown, or
    // a title bar of the style's height before it has been framed.
    QMargins frameMargins() const;
    // The size the window has on screen, frame included, once it is shown: before its first
    // showing, the stored size that showing gives it.
    QSize frameSizeWhenShown() const;
    // Shows the window with its frame's top-left corner at `at`, as the mini window opens it; a
    // first showing gives it its stored size before it is placed.
    void showAt(const QPoint &at);
    // Shows the window at the pointer `cursor`, kept on the monitor there, as a click on the tray
    // icon opens it.
    void showAtPointer(const QPoint &cursor);

    // The search (mainwindow_search.cpp). The search box appears above the tabs at Ctrl+F, or
    // when the user types while a list has the focus (the typed text starts the query); while it
    // holds a query, the results stand in place of the tabs. Escape clears it and goes back to
    // the list.
    void openSearch(const QString &typed = {});
    void closeSearch();
    // Uses a result as the list it came from would: copied and pasted; a text recorded in the
    // history unless it came from there; an AA title's picture read from its file.
    void useSearchResult(int row);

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

    QTimer AutoScrollTimer;
    QTimer PerfectAutoHideTimer1;
    QTimer PerfectAutoHideTimer2;
    int AutoScrollStep = 0;

    bool FFirstShow = true;
    bool FAAEditMode = false;
    bool FAAFromClipboard = false;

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
    // The least size of the window in the standard font.
    static constexpr int MinimumWidth = 250;
    static constexpr int MinimumHeight = 296;

    // Construction (mainwindow.cpp).
    QWidget *makeTab(Tab tab, TItemList &model, ItemListView *&list, QComboBox **genres);
    QToolButton *makeButton(QWidget *parent, const QString &text, const QString &icon = {});
    void makeMenus();
    void fillGenreBoxes();
    void applyWindowStyle();
    void storeWindowState();

    // Window life (mainwindow_shell.cpp).
    void FormResize();
    void PerfectAutoHideTimer1Timer();
    void PerfectAutoHideTimer2Timer();
    static QList<QRect> monitorAreas();
    void keepReachable();
    void applyKeptAbove();
    // A tab's "登録" button: `menu` drops down below it while the button is drawn pressed. The
    // command chosen runs once the menu has closed and the button has come up, so that the window
    // it opens does not find the button still pressed.
    void dropDownMenu(QToolButton &button, QMenu &menu);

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
    bool searchKey(QObject *watched, QKeyEvent &key);

    AppData &m_data;
    UserMessages &m_messages;
    ProgramServices &m_program;
    platform::WindowLayer *m_layer = nullptr;
    SearchResults *m_searchResults = nullptr;
    QBoxLayout *m_searchLayout = nullptr; // where the search box goes once it is made
    // The frame the window manager gave the window when it was last shown.
    mutable QMargins m_knownFrame;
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
