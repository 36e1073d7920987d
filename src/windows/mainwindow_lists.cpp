// The main window's lists: selection, the buttons and menus that act on the selected item,
// dragging, the add and edit dialogs, the registrations and the history.
#include "core/appdata.h"
#include "core/datapaths.h"
#include "core/usermessages.h"
#include "lists/addeditdialogs.h"
#include "lists/history.h"
#include "lists/itemtarget.h"
#include "lists/listoperations.h"
#include "lists/menustates.h"
#include "lists/registration.h"
#include "mainwindow.h"
#include "menuentry.h"
#include "widgets/itemlistview.h"
#include "widgets/listdelegate.h"
#include "windows/programservices.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

namespace hanapot {
int TfrmMain::currentTab() const
{
    return pcMain->currentIndex();
}

// Maps a tab to its list in m_data. Any other tab gives nullptr, which useSelected, deleteSelected
// and pmAddPopup check.
TItemList *TfrmMain::tabList(int tab)
{
    switch (tab) {
    case tsFavorite:
        return &m_data.favorites();
    case tsKaomoji:
        return &m_data.kaomoji();
    case tsAA:
        return &m_data.aaTitles();
    case tsHistory:
        return &m_data.history();
    default:
        return nullptr;
    }
}

ItemListView *TfrmMain::tabView(int tab)
{
    switch (tab) {
    case tsFavorite:
        return lbFavorite;
    case tsKaomoji:
        return lbKaomoji;
    case tsAA:
        return lbAA;
    case tsHistory:
        return lbHistory;
    default:
        return nullptr;
    }
}

void TfrmMain::connectList(ItemListView *view, TItemList &list, Tab tab)
{
    // The view is bound to its list, and each signal is routed to a handler that captures the tab
    // by value. That way one set of handlers serves all four lists.
    view->bindList(list);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmMain::UpdateListButtons);

    connect(view, &ItemListView::rowPressed, this, [this, tab](int row) { listPressed(tab, row); });
    connect(view, &ItemListView::rightReleased, this, [this, tab] { listRightReleased(tab); });
    connect(view, &ItemListView::contextMenuKey, this, [this, tab] { listRightReleased(tab); });
    connect(view, &ItemListView::doubleClickedRow, this, [this, tab](int row) {
        // A double click off any row arrives as -1 and is ignored.
        if (row >= 0)
            useSelected(tab, true);
    });
    connect(view, &ItemListView::enterPressed, this, [this, tab] { useSelected(tab, true); });
    // AA titles go to sbDelete4Click, because deleteSelected ignores tsAA.
    connect(view, &ItemListView::deletePressed, this, [this, tab] {
        if (tab == tsAA)
            sbDelete4Click();
        else
            deleteSelected(tab);
    });
    connect(view, &ItemListView::dragMoved, this,
            [this, tab](int row) { listDragMoved(tab, row); });
    connect(view, &ItemListView::dropped, this, [this, tab](int row) { listDropped(tab, row); });
    // The timer that listDragMoved started is stopped whenever a drag ends, whether or not
    // anything was dropped.
    connect(view, &ItemListView::dragEnded, &AutoScrollTimer, &QTimer::stop);
}

void TfrmMain::UpdateListButtons()
{
    // Only the current tab's buttons are set. Favourites and kaomoji share one rule,
    // listButtonsEnabled, for edit and delete alike.
    switch (currentTab()) {
    case tsFavorite: {
        const bool on = listButtonsEnabled(m_data.favorites());
        sbEdit1->setEnabled(on);
        sbDelete1->setEnabled(on);
        break;
    }
    case tsKaomoji: {
        const bool on = listButtonsEnabled(m_data.kaomoji());
        sbEdit2->setEnabled(on);
        sbDelete2->setEnabled(on);
        break;
    }
    case tsAA:
        updateAAButtons();
        break;
    case tsHistory:
        updateHistoryButtons();
        break;
    default:
        break;
    }
}

void TfrmMain::updateHistoryButtons()
{
    const HistoryButtonsState state = historyButtonsState(m_data.history());
    sbDelete3->setEnabled(state.sbDelete3);
    sbHistoryAllDelete->setEnabled(state.sbHistoryAllDelete);
}

void TfrmMain::saveKaomoji()
{
    // Callers use this after changing favourites as well as kaomoji, so one write here covers both
    // lists.
    m_program.setHoldOpen(true);
    m_data.saveKaomojiList();
    m_program.setHoldOpen(false);
}

void TfrmMain::listPressed(Tab tab, int row)
{
    // The list's selection follows the pressed row before the buttons are updated.
    tabList(tab)->setSelectedIndex(row);
    UpdateListButtons();
}

void TfrmMain::listRightReleased(Tab tab)
{
    // The history and AA tabs have their own menus, and favourites and kaomoji share pmMain. A
    // null menu opens nothing.
    QMenu *menu = tab == tsHistory ? pmHistory : tab == tsAA ? pmAAMain : pmMain;
    if (!menu)
        return;
    QPoint at = QCursor::pos();
    if (ItemListView *view = tabView(tab); view && !view->underMouse()) {
        // Opened from the keyboard: at the selected row.
        const QRect row = view->visualRect(view->currentIndex());
        at = view->viewport()->mapToGlobal(row.isValid() ? row.bottomLeft() : QPoint(0, 0));
    }
    m_program.execMenu(*menu, at);
}

void TfrmMain::listDragMoved(Tab tab, int row)
{
    // No step leaves the timer as it is, and a step of 0 stops it. Any other step is stored for
    // AutoScrollTimerTimer, which adds it to the top row on each tick; a step of -1 moves the top
    // row back one per tick.
    const auto step = tabView(tab)->autoScrollStepAt(row);
    if (!step)
        return;
    AutoScrollStep = *step;
    if (*step == 0)
        AutoScrollTimer.stop();
    else if (!AutoScrollTimer.isActive())
        AutoScrollTimer.start();
}

void TfrmMain::listDropped(Tab tab, int row)
{
    ItemListView *view = tabView(tab);
    // The top row is kept across the drop so the view does not jump. Favourites and kaomoji are
    // then saved through saveKaomoji and AA titles through saveAATitles, while the history is not
    // written.
    const int top = view->topIndex();
    dropSelectedItem(*tabList(tab), row);
    view->setTopIndex(top);
    if (tab == tsFavorite || tab == tsKaomoji)
        saveKaomoji();
    else if (tab == tsAA)
        saveAATitles();
    UpdateListButtons();
}

void TfrmMain::AutoScrollTimerTimer()
{
    // Only the current tab's view scrolls, and the history tab never auto-scrolls.
    ItemListView *view = currentTab() == tsHistory ? nullptr : tabView(currentTab());
    if (view)
        view->setTopIndex(view->topIndex() + AutoScrollStep);
}

void TfrmMain::AddToHistory(const QString &text)
{
    // The qualified name calls the free function, not this member, so the call does not recurse.
    // historyMaxItem bounds how many items the history keeps.
    hanapot::AddToHistory(m_data.history(), text, m_data.settings().historyMaxItem);
    updateHistoryButtons();
}

// Favourites and kaomoji are recorded in the history when used; a history item is used as it
// stands.
void TfrmMain::useSelected(Tab tab, bool autoPaste)
{
    // AA entries take their own path through useAA, which reads the picture from its file.
    if (tab == tsAA) {
        useAA(autoPaste);
        return;
    }
    TItemList *list = tabList(tab);
    if (!list || !list->hasSelection())
        return;
    const QString text = list->selectedItem();
    const auto history =
        tab == tsHistory ? PasteEngine::History::Leave : PasteEngine::History::Record;
    if (autoPaste)
        m_program.autoPaste(text, history);
    else
        m_program.copy(text, history);
}

void TfrmMain::sbAdd1Click(QToolButton *button)
{
    dropDownMenu(*button, *pmAdd);
}

void TfrmMain::mnuAddSubClick()
{
    // ItemTarget::forTab picks the list from the current tab. The list is saved and the buttons
    // updated whether the dialog was confirmed or not.
    TfrmAdd dialog(
        ItemTarget::forTab(currentTab(), m_data.favorites(), m_data.kaomoji(), m_data.genreName()),
        m_data.settings().otherRegistPos, m_messages, this);
    m_program.runDialog(dialog);
    saveKaomoji();
    UpdateListButtons();
}

void TfrmMain::sbEdit1Click()
{
    const ItemTarget target =
        ItemTarget::forTab(currentTab(), m_data.favorites(), m_data.kaomoji(), m_data.genreName());
    // A tab with no target, or a target with nothing selected, opens no dialog.
    if (target.isNone() || !target.list->hasSelection())
        return;
    TfrmEdit dialog(target, m_messages, this);
    m_program.runDialog(dialog);
    saveKaomoji();
    UpdateListButtons();
}

void TfrmMain::deleteSelected(Tab tab)
{
    TItemList *list = tabList(tab);
    // AA titles are left to sbDelete4Click, which deals with the title's file.
    if (!list || tab == tsAA)
        return;
    m_program.setHoldOpen(true);
    const DeleteOutcome outcome = deleteSelectedItem(*list, m_messages);
    m_program.setHoldOpen(false);
    // Only NothingSelected skips the save and the button update.
    if (outcome == DeleteOutcome::NothingSelected)
        return;
    saveKaomoji();
    UpdateListButtons();
}

void TfrmMain::moveSelected(int direction)
{
    // Only favourites and kaomoji move here. direction is 0 to 3 as in moveAA, and it too indexes
    // the table unchecked.
    const int tab = currentTab();
    if (tab != tsFavorite && tab != tsKaomoji)
        return;
    static constexpr MoveDirection Directions[] = {MoveDirection::Up, MoveDirection::Down,
                                                   MoveDirection::Top, MoveDirection::Bottom};
    if (moveSelectedItem(*tabList(tab), Directions[direction]))
        saveKaomoji();
}

void TfrmMain::mnuClipAddSubClick()
{
    m_program.setHoldOpen(true);
    const ItemTarget target =
        ItemTarget::forTab(currentTab(), m_data.favorites(), m_data.kaomoji(), m_data.genreName());
    // registerClipboardText reports whether the list changed. If it did not, nothing is written.
    const bool changed = registerClipboardText(clipboardText(), target,
                                               m_data.settings().otherRegistPos, m_messages);
    m_program.setHoldOpen(false);
    if (!changed)
        return;
    saveKaomoji();
    UpdateListButtons();
}

void TfrmMain::mnuFavoriteAddSubClick()
{
    // Only on the kaomoji tab is the selected kaomoji registered into favourites, yet the save and
    // the update run on every tab.
    if (currentTab() == tsKaomoji) {
        m_program.setHoldOpen(true);
        registerIntoFavorites(m_data.kaomoji(), m_data.favorites(),
                              m_data.settings().otherRegistPos, m_messages);
        m_program.setHoldOpen(false);
    }
    saveKaomoji();
    UpdateListButtons();
}

void TfrmMain::mnuPopupMenuAddSubClick()
{
    const int tab = currentTab();
    if (tab != tsFavorite && tab != tsKaomoji)
        return;
    m_program.setHoldOpen(true);
    // The selected item goes into the popup items. No list file is written here, and the buttons
    // are not updated.
    registerIntoPopupMenu(*tabList(tab), m_data.popupItems(), m_messages);
    m_program.setHoldOpen(false);
}

void TfrmMain::sbHistoryAllDeleteClick()
{
    m_program.setHoldOpen(true);
    // The history buttons are updated only when clearHistory returns true.
    if (clearHistory(m_data.history(), m_messages))
        updateHistoryButtons();
    m_program.setHoldOpen(false);
}

void TfrmMain::pmMainPopup()
{
    const int tab = currentTab();
    if (tab != tsFavorite && tab != tsKaomoji)
        return;
    // The menu copies the edit and delete buttons' enabled state, so UpdateListButtons must
    // already have run for the current selection. On other tabs, pmMain is left as it was.
    QToolButton *edit = tab == tsFavorite ? sbEdit1 : sbEdit2;
    QToolButton *del = tab == tsFavorite ? sbDelete1 : sbDelete2;
    const MainMenuState state =
        pmMainState(tab, *tabList(tab), edit->isEnabled(), del->isEnabled(), clipboardHasText());
    apply(mnuAutoPaste, state.mnuAutoPaste);
    apply(mnuCopy, state.mnuCopy);
    apply(mnuFavoriteAdd, state.mnuFavoriteAdd);
    apply(mnuPopupMenuAdd, state.mnuPopupMenuAdd);
    apply(mnuSep1, state.mnuSep1);
    apply(mnuAdd, state.mnuAdd);
    apply(mnuClipAdd, state.mnuClipAdd);
    apply(mnuEdit, state.mnuEdit);
    apply(mnuDelete, state.mnuDelete);
    apply(mnuMove, state.mnuMove);
    apply(mnuUp, state.mnuUp);
    apply(mnuDown, state.mnuDown);
    apply(mnuIUp, state.mnuIUp);
    apply(mnuIDown, state.mnuIDown);
}

void TfrmMain::pmAddPopup()
{
    const int tab = currentTab();
    const TItemList *list = tabList(tab);
    // A tab without a list counts as having no selection.
    const AddMenuState state = pmAddState(tab, list && list->hasSelection(), clipboardHasText());
    apply(mnuAddSub, state.mnuAddSub);
    apply(mnuClipAddSub, state.mnuClipAddSub);
    apply(mnuSep3, state.mnuSep3);
    apply(mnuFavoriteAddSub, state.mnuFavoriteAddSub);
    apply(mnuPopupMenuAddSub, state.mnuPopupMenuAddSub);
}

void TfrmMain::pmHistoryPopup()
{
    const HistoryMenuState state = pmHistoryState(m_data.history());
    apply(mnuAutoPasteHistory, state.mnuAutoPasteHistory);
    apply(mnuCopyHistory, state.mnuCopyHistory);
    apply(mnuHistoryDelete, state.mnuHistoryDelete);
    apply(mnuHitstoryAllDelete, state.mnuHitstoryAllDelete);
}

bool TfrmMain::clipboardHasText() const
{
    // mimeData can be null, and that counts as no text.
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasText();
}

QString TfrmMain::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

} // namespace hanapot
