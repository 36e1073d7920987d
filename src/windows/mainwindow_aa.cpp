// The main window's AA tab: using, copying and previewing an entry, the add and edit window,
// deleting, moving and dragging titles, and the menus of the tab.
#include "core/appdata.h"
#include "core/usermessages.h"
#include "genres/aapreviewpopup.h"
#include "genres/aarules.h"
#include "genres/aastore.h"
#include "genres/aawindows.h"
#include "lists/listoperations.h"
#include "mainwindow.h"
#include "menuentry.h"
#include "platform/windowlayer.h"
#include "widgets/itemlistview.h"
#include "windows/programservices.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
// Builds the AA tab's two menus and connects them and the AA buttons to their handlers. The menu
// items are not enabled here: each menu sets its items' states when it opens. The AA buttons and
// lbAA are used here, so they must already exist when this runs.
void TfrmMain::makeAAMenus()
{
    // pmAAMain is the menu that listRightReleased opens for the AA tab. pmAAMainPopup sets its
    // items' states each time it opens.
    pmAAMain = new QMenu(this);
    mnuAutoPasteAA = pmAAMain->addAction(u"自動貼り付け(&A)"_s);
    showKey(mnuAutoPasteAA, Qt::Key_Enter);
    mnuCopyAA = pmAAMain->addAction(u"コピー(&C)"_s);
    pmAAMain->addSeparator();
    mnuAAPreview = pmAAMain->addAction(u"プレビュー(&P)"_s);
    pmAAMain->addSeparator();
    mnuAAAdd = pmAAMain->addAction(u"新規登録(&N)"_s);
    mnuAAClipAdd = pmAAMain->addAction(u"クリップボードから登録(&V)"_s);
    mnuAAEdit = pmAAMain->addAction(u"編集(&E)"_s);
    mnuAADelete = pmAAMain->addAction(u"削除(&D)"_s);
    showKey(mnuAADelete, Qt::Key_Delete);
    pmAAMain->addSeparator();
    QMenu *move = pmAAMain->addMenu(u"移動(&M)"_s);
    // The submenu's own action is kept so that pmAAMainPopup can set the whole submenu's state
    // through mnuAAMove.
    mnuAAMove = move->menuAction();
    mnuAAUp = move->addAction(u"上に移動(&U)"_s);
    mnuAADown = move->addAction(u"下に移動(&D)"_s);
    move->addSeparator();
    mnuAAIUp = move->addAction(u"一番上に移動(&T)"_s);
    mnuAAIDown = move->addAction(u"一番下に移動(&B)"_s);

    // pmAA is the drop-down that sbAdd4Click opens under the add button. Its two items repeat the
    // main menu's add entries.
    pmAA = new QMenu(this);
    mnuAAAddSub = pmAA->addAction(u"新規登録(&N)"_s);
    mnuAAClipAddSub = pmAA->addAction(u"クリップボードから登録(&V)"_s);

    connect(pmAAMain, &QMenu::aboutToShow, this, &TfrmMain::pmAAMainPopup);
    connect(pmAA, &QMenu::aboutToShow, this, &TfrmMain::pmAAPopup);

    // Both actions read the same selected entry. true sends it through m_program.autoPaste, and
    // false only through m_program.copy.
    connect(mnuAutoPasteAA, &QAction::triggered, this, [this] { useAA(true); });
    connect(mnuCopyAA, &QAction::triggered, this, [this] { useAA(false); });
    connect(mnuAAPreview, &QAction::triggered, this, &TfrmMain::sbAAPreviewClick);
    // The main menu and the drop-down share one handler per mode. The mode travels as an int and
    // openAAAdd turns it back into AAAddRules::Mode.
    for (QAction *add : {mnuAAAdd, mnuAAAddSub})
        connect(add, &QAction::triggered, this, [this] { openAAAdd(int(AAAddRules::Mode::New)); });
    for (QAction *add : {mnuAAClipAdd, mnuAAClipAddSub})
        connect(add, &QAction::triggered, this,
                [this] { openAAAdd(int(AAAddRules::Mode::FromClipboard)); });
    connect(mnuAAEdit, &QAction::triggered, this, &TfrmMain::sbEdit4Click);
    connect(mnuAADelete, &QAction::triggered, this, &TfrmMain::sbDelete4Click);
    // The numbers index the Directions table in moveAA: 0 up, 1 down, 2 top, 3 bottom.
    connect(mnuAAUp, &QAction::triggered, this, [this] { moveAA(0); });
    connect(mnuAADown, &QAction::triggered, this, [this] { moveAA(1); });
    connect(mnuAAIUp, &QAction::triggered, this, [this] { moveAA(2); });
    connect(mnuAAIDown, &QAction::triggered, this, [this] { moveAA(3); });

    connect(sbAAPreview, &QToolButton::clicked, this, &TfrmMain::sbAAPreviewClick);
    connect(sbAdd4, &QToolButton::clicked, this, &TfrmMain::sbAdd4Click);
    connect(sbEdit4, &QToolButton::clicked, this, &TfrmMain::sbEdit4Click);
    connect(sbDelete4, &QToolButton::clicked, this, &TfrmMain::sbDelete4Click);

    // A title says little about its picture: resting the pointer on it shows the picture.
    new AAListHoverPreview(
        *lbAA,
        [this](int row) -> std::optional<QString> {
            // A row outside the titles gives std::nullopt and reads no file. That covers -1, and
            // also titles.count(), for example row 5 of 5 titles. Having no AA genre gives
            // std::nullopt too.
            const TItemList &titles = m_data.aaTitles();
            if (!hasAAGenre() || row < 0 || row >= titles.count())
                return std::nullopt;
            return readAAPicture(m_data.paths(), m_data.aaGenreName(), titles.item(row));
        },
        [this] { return aaHoverPreviewOptions(m_data.settings(), m_data.paths()); });
}

// A negative AA genre index means no AA genre is chosen. The add window, the buttons and the menus
// check this before they act.
bool TfrmMain::hasAAGenre() const
{
    return m_data.aaGenreIndex() >= 0;
}

void TfrmMain::updateAAButtons()
{
    // Which button is usable is decided by aaButtonsState. This only copies its four flags onto
    // the buttons, and it runs from UpdateListButtons while the AA tab is current.
    const AAButtonsState state = aaButtonsState(m_data.aaTitles(), hasAAGenre());
    sbAdd4->setEnabled(state.sbAdd4);
    sbEdit4->setEnabled(state.sbEdit4);
    sbDelete4->setEnabled(state.sbDelete4);
    sbAAPreview->setEnabled(state.sbAAPreview);
}

void TfrmMain::saveAATitles()
{
    // The write is bracketed by setHoldOpen(true) and setHoldOpen(false), like the other steps in
    // this file that may show a message.
    m_program.setHoldOpen(true);
    m_data.saveAATitleList();
    m_program.setHoldOpen(false);
}

// AA entries are pictures, not phrases: they never go into the history.
void TfrmMain::useAA(bool autoPaste)
{
    // With nothing selected nothing happens. readSelectedAAEntry reads the selected title's file
    // in the AA genre and is handed m_messages. When it gives std::nullopt, nothing is pasted or
    // copied.
    if (!m_data.aaTitles().hasSelection())
        return;
    m_program.setHoldOpen(true);
    const std::optional<QString> text =
        readSelectedAAEntry(m_data.paths(), m_data.aaGenreName(), m_data.aaTitles(), m_messages);
    // Hold-open ends before the paste or copy, so it covers only the reading.
    m_program.setHoldOpen(false);
    if (!text)
        return;
    if (autoPaste)
        m_program.autoPaste(*text, PasteEngine::History::Leave);
    else
        m_program.copy(*text, PasteEngine::History::Leave);
}

int TfrmMain::runAAWindow(AAWindow &window)
{
    // The window gets a callback that asks the window layer to keep it above other windows. The
    // callback does nothing without a layer or while the window is hidden.
    window.setKeepAbove([this](QWidget &w, bool above) {
        if (m_layer && w.isVisible())
            m_layer->setKeptAbove(w.winId(), above);
    });
    const TSettings &s = m_data.settings();
    // The preview and the add window keep separate saved sizes. A TfrmAAPreview takes
    // aaPreviewWidth by aaPreviewHeight, and any other AA window takes aaWidth by aaHeight.
    const bool preview = qobject_cast<TfrmAAPreview *>(&window) != nullptr;
    window.setOuterSize(preview ? QSize(s.aaPreviewWidth, s.aaPreviewHeight)
                                : QSize(s.aaWidth, s.aaHeight),
                        frameMargins());
    return m_program.runDialog(window, true, true);
}

void TfrmMain::sbAAPreviewClick()
{
    if (!m_data.aaTitles().hasSelection())
        return;
    // Unlike useAA, hold-open stays raised through the whole preview window, not only through the
    // reading.
    m_program.setHoldOpen(true);
    const std::optional<QString> text =
        readSelectedAAEntry(m_data.paths(), m_data.aaGenreName(), m_data.aaTitles(), m_messages);
    if (text) {
        TfrmAAPreview window(*text, m_data.settings(), this);
        runAAWindow(window);
    }
    m_program.setHoldOpen(false);
}

void TfrmMain::sbAdd4Click()
{
    // The add button does not add by itself. It opens pmAA below itself, and pmAAPopup then sets
    // the items' states.
    dropDownMenu(*sbAdd4, *pmAA);
}

void TfrmMain::openAAAdd(int mode)
{
    // mode is the int form of AAAddRules::Mode. Every mode needs an AA genre, and Edit also needs
    // a selected title.
    const auto m = AAAddRules::Mode(mode);
    if (!hasAAGenre() || (m == AAAddRules::Mode::Edit && !m_data.aaTitles().hasSelection()))
        return;
    m_program.setHoldOpen(true);
    // FAAEditMode and FAAFromClipboard are true only while the window is open, and they are
    // cleared once it closes.
    FAAEditMode = m == AAAddRules::Mode::Edit;
    FAAFromClipboard = m == AAAddRules::Mode::FromClipboard;
    {
        AAAddRules rules(m_data.paths(), m_data.aaGenreName(), m_data.aaTitles(), m,
                         m_data.settings().otherRegistPos);
        TfrmAAAdd window(std::move(rules), m_data.settings(), m_messages,
                         FAAFromClipboard ? clipboardText() : QString(), this);
        runAAWindow(window);
    }
    FAAEditMode = false;
    FAAFromClipboard = false;
    m_program.setHoldOpen(false);
    // Confirmed or cancelled, the list file follows the list.
    saveAATitles();
    UpdateListButtons();
}

void TfrmMain::sbEdit4Click()
{
    openAAAdd(int(AAAddRules::Mode::Edit));
}

void TfrmMain::sbDelete4Click()
{
    if (!m_data.aaTitles().hasSelection())
        return;
    m_program.setHoldOpen(true);
    const AADeleteOutcome outcome =
        deleteSelectedAAEntry(m_data.paths(), m_data.aaGenreName(), m_data.aaTitles(), m_messages);
    m_program.setHoldOpen(false);
    // A title without its file is left as it was: the list is not written for it.
    if (outcome == AADeleteOutcome::NotThere)
        return;
    saveAATitles();
    UpdateListButtons();
}

// direction must be 0 to 3, because it indexes Directions unchecked. When moveSelectedItem reports
// no move, for example moving up from the top row, the list file is not written.
void TfrmMain::moveAA(int direction)
{
    static constexpr MoveDirection Directions[] = {MoveDirection::Up, MoveDirection::Down,
                                                   MoveDirection::Top, MoveDirection::Bottom};
    if (moveSelectedItem(m_data.aaTitles(), Directions[direction]))
        saveAATitles();
}

void TfrmMain::pmAAMainPopup()
{
    // Runs each time pmAAMain opens, so the states follow the current selection and genre.
    // pmAAMainState decides each state, and apply hands it to its action.
    const AAMainMenuState state = pmAAMainState(m_data.aaTitles(), hasAAGenre());
    apply(mnuAutoPasteAA, state.mnuAutoPasteAA);
    apply(mnuCopyAA, state.mnuCopyAA);
    apply(mnuAAPreview, state.mnuAAPreview);
    apply(mnuAAAdd, state.mnuAAAdd);
    apply(mnuAAClipAdd, state.mnuAAClipAdd);
    apply(mnuAAEdit, state.mnuAAEdit);
    apply(mnuAADelete, state.mnuAADelete);
    apply(mnuAAMove, state.mnuAAMove);
    apply(mnuAAUp, state.mnuAAUp);
    apply(mnuAADown, state.mnuAADown);
    apply(mnuAAIUp, state.mnuAAIUp);
    apply(mnuAAIDown, state.mnuAAIDown);
}

void TfrmMain::pmAAPopup()
{
    // The clipboard item's state is taken from the clipboard at the moment pmAA opens.
    const AAAddMenuState state = pmAAState(hasAAGenre(), clipboardHasText());
    apply(mnuAAAddSub, state.mnuAAAddSub);
    apply(mnuAAClipAddSub, state.mnuAAClipAddSub);
}

} // namespace hanapot
