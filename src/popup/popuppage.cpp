/*
 * Builds the popup menu settings page: a hot-key group, with desktop-binding help when the session
 * offers it, and a list of menu items with editing buttons and switches for the favorite, history
 * and search submenus. The page edits working copies: `m_items` starts from the stored popup items
 * and the hot key and switches start from the settings, and callers read them back through
 * `hotKey`, `pmFavorite`, `pmHistory` and `pmSearch`. Button clicks and list signals go to
 * `m_editor`, which changes `m_items`; `showButtons` then copies the editor's button state onto
 * the buttons. A drag over the list scrolls it through `AutoScrollTimer`, which steps the top row
 * by `AutoScrollStep`.
 */
#include "popuppage.h"

#include "core/appdata.h"
#include "core/usermessages.h"
#include "core/windowrules.h"
#include "genrepicker.h"
#include "hotkeyedit.h"
#include "lists/addeditdialogs.h"
#include "lists/itemtarget.h"
#include "lists/listoperations.h"
#include "widgets/itemlistview.h"
#include "widgets/listdelegate.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

namespace {

// Gives a button its object name and uses the caption both as its text and as its accessible name;
// it serves push buttons, tool buttons and check boxes alike.
template <typename Button>
Button *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new Button(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAccessibleName(caption);
    return button;
}

QCheckBox *makeCheckBox(const QString &name, const QString &caption, QWidget *parent)
{
    return makeButton<QCheckBox>(name, caption, parent);
}

} // namespace

// The session is classified once, here, and decides which desktop-binding help
// `setUpDesktopBinding` adds.
PopupMenuPage::PopupMenuPage(AppData &appData, UserMessages &messages, QWidget *parent)
    : QWidget(parent), m_data(appData), m_messages(messages),
      m_session(platform::classifySession(platform::currentSessionEnvironment())), m_editor(m_items)
{
    // The stored items are loaded before `m_editor.setUp`, so the editor starts from that content.
    m_items.setContent(m_data.popupItems().content());
    m_editor.setUp();
    // Every widget member is made here, so it must run before anything below touches one.
    setUpControls();
    connectList();

    // Set-up: the working copies of the hot key, the items and the two switches.
    hkPopupMenu->setHotKey(m_data.settings().hotKey);
    // This fills the config line for the hot key just set; it does nothing unless the config-line
    // field was made.
    showConfigLine();
    cbPmFavoriteAdd->setChecked(m_data.settings().pmFavorite);
    cbPmHistoryAdd->setChecked(m_data.settings().pmHistory);
    cbPmSearchAdd->setChecked(m_data.settings().searchPopupMenuEntry);
    showButtons();

    // The timer only runs while a drag over the list asks to scroll; each tick moves the list by
    // `AutoScrollStep`.
    AutoScrollTimer.setInterval(AutoScrollInterval);
    connect(&AutoScrollTimer, &QTimer::timeout, this, &PopupMenuPage::AutoScrollTimerTimer);
}

void PopupMenuPage::setUpControls()
{
    auto *hotKeyGroup = new QGroupBox(u"ホットキーの設定"_s, this);
    hotKeyGroup->setObjectName(u"gbHotKey"_s);
    auto *hotKeyLabel = new QLabel(u"メニューを表示するキー"_s, hotKeyGroup);
    hkPopupMenu = new HotKeyEdit(hotKeyGroup);
    hkPopupMenu->setObjectName(u"hkPopupMenu"_s);
    hkPopupMenu->setAccessibleName(hotKeyLabel->text());
    hotKeyLabel->setBuddy(hkPopupMenu);
    auto *hotKeyColumn = new QVBoxLayout(hotKeyGroup);
    auto *hotKeyRow = new QHBoxLayout;
    hotKeyRow->addWidget(hotKeyLabel);
    hotKeyRow->addWidget(hkPopupMenu, 1);
    hotKeyColumn->addLayout(hotKeyRow);
    setUpDesktopBinding(*hotKeyColumn);

    auto *itemGroup = new QGroupBox(u"ポップアップメニューアイテムの編集"_s, this);
    itemGroup->setObjectName(u"gbPopupMenuItems"_s);
    lbPopupMenu = new ItemListView(itemGroup);
    lbPopupMenu->setObjectName(u"lbPopupMenu"_s);
    lbPopupMenu->setAccessibleName(itemGroup->title());
    lbPopupMenu->setItemDelegate(new ListRowDelegate(m_data.settings(), true, lbPopupMenu));
    lbPopupMenu->setDragEnabled(true);
    // The list is kept at least eight rows tall, measured with the delegate's row height for the
    // list's font.
    lbPopupMenu->setMinimumHeight(8 * ListRowDelegate::rowHeight(lbPopupMenu->font()));

    btnPopupMenuAdd = makeButton<QPushButton>(u"btnPopupMenuAdd"_s, u"登録"_s, itemGroup);
    btnPopupMenuEdit = makeButton<QPushButton>(u"btnPopupMenuEdit"_s, u"編集"_s, itemGroup);
    btnPopupMenuDelete = makeButton<QPushButton>(u"btnPopupMenuDelete"_s, u"削除"_s, itemGroup);
    btnPopupMenuAllDelete =
        makeButton<QPushButton>(u"btnPopupMenuAllDelete"_s, u"全て削除"_s, itemGroup);
    btnPopupMenuUp = makeButton<QPushButton>(u"btnPopupMenuUp"_s, u"上へ"_s, itemGroup);
    btnPopupMenuDown = makeButton<QPushButton>(u"btnPopupMenuDown"_s, u"下へ"_s, itemGroup);
    btnPopupMenuSep = makeButton<QPushButton>(u"btnPopupMenuSep"_s, u"セパレータ"_s, itemGroup);
    btnGenreAdd = makeButton<QPushButton>(u"btnGenreAdd"_s, u"ジャンル登録"_s, itemGroup);
    sbFavListCopy = makeButton<QToolButton>(u"sbFavListCopy"_s,
                                            u"お気に入りリストのアイテムをコピー"_s, itemGroup);
    sbFavListCopy->setAutoRaise(true);
    // The switches of the two submenus sit beside the other submenus' button, "ジャンル登録".
    cbPmFavoriteAdd = makeCheckBox(u"cbPmFavoriteAdd"_s, u"お気に入り"_s, itemGroup);
    cbPmHistoryAdd = makeCheckBox(u"cbPmHistoryAdd"_s, u"履歴"_s, itemGroup);
    // The search entry is ours: off, the menu is as it always was.
    cbPmSearchAdd = makeCheckBox(u"cbPmSearchAdd"_s, u"検索"_s, itemGroup);

    auto *buttons = new QVBoxLayout;
    // Only the seven push buttons go in the column beside the list; the genre button and the
    // switches go in their own row below it.
    for (QPushButton *button :
         {btnPopupMenuAdd, btnPopupMenuEdit, btnPopupMenuDelete, btnPopupMenuAllDelete,
          btnPopupMenuUp, btnPopupMenuDown, btnPopupMenuSep})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(lbPopupMenu, 1);
    listRow->addLayout(buttons);
    auto *submenus = new QHBoxLayout;
    submenus->addWidget(btnGenreAdd);
    submenus->addWidget(cbPmFavoriteAdd);
    submenus->addWidget(cbPmHistoryAdd);
    submenus->addWidget(cbPmSearchAdd);
    submenus->addStretch(1);
    auto *itemLayout = new QVBoxLayout(itemGroup);
    itemLayout->addLayout(listRow, 1);
    itemLayout->addWidget(sbFavListCopy, 0, Qt::AlignLeft);
    itemLayout->addLayout(submenus);

    auto *page = new QVBoxLayout(this);
    page->addWidget(hotKeyGroup);
    page->addWidget(itemGroup, 1);

    connect(btnPopupMenuAdd, &QPushButton::clicked, this, &PopupMenuPage::btnPopupMenuAddClick);
    connect(btnPopupMenuEdit, &QPushButton::clicked, this, &PopupMenuPage::btnPopupMenuEditClick);
    connect(btnPopupMenuDelete, &QPushButton::clicked, this,
            &PopupMenuPage::btnPopupMenuDeleteClick);
    connect(btnPopupMenuAllDelete, &QPushButton::clicked, this,
            &PopupMenuPage::btnPopupMenuAllDeleteClick);
    connect(btnPopupMenuUp, &QPushButton::clicked, this, &PopupMenuPage::btnPopupMenuUpClick);
    connect(btnPopupMenuDown, &QPushButton::clicked, this, &PopupMenuPage::btnPopupMenuDownClick);
    connect(btnPopupMenuSep, &QPushButton::clicked, this, &PopupMenuPage::btnPopupMenuSepClick);
    connect(btnGenreAdd, &QPushButton::clicked, this, &PopupMenuPage::btnGenreAddClick);
    connect(sbFavListCopy, &QToolButton::clicked, this, &PopupMenuPage::sbFavListCopyClick);
}

void PopupMenuPage::setUpDesktopBinding(QLayout &group)
{
    // With no offer shown, none of the desktop-binding widgets is made and the group holds only
    // the hot-key row.
    const DesktopBindingOffer offer = desktopBindingOffer(m_session);
    if (!offer.shown)
        return;
    // The layout is installed on the group box, so its parent widget is that box and the new
    // widgets go inside it.
    QWidget *parent = group.parentWidget();
    lblDesktopBinding = new QLabel(offer.explanation, parent);
    lblDesktopBinding->setObjectName(u"lblDesktopBinding"_s);
    lblDesktopBinding->setWordWrap(true);
    group.addWidget(lblDesktopBinding);
    switch (offer.help) {
    case DesktopBindingOffer::Help::Register:
        btnDesktopRegist =
            makeButton<QPushButton>(u"btnDesktopRegist"_s, u"デスクトップに登録"_s, parent);
        // Not auto-default, so it does not become a dialog's default button and take Enter when it
        // has the focus.
        btnDesktopRegist->setAutoDefault(false);
        group.addWidget(btnDesktopRegist);
        group.setAlignment(btnDesktopRegist, Qt::AlignRight);
        connect(btnDesktopRegist, &QPushButton::clicked, this,
                &PopupMenuPage::btnDesktopRegistClick);
        break;
    // The field is read-only: it shows the line to add to the desktop's configuration for the
    // current key, and the button copies it.
    case DesktopBindingOffer::Help::ConfigLine: {
        edtDesktopConfigLine = new QLineEdit(parent);
        edtDesktopConfigLine->setObjectName(u"edtDesktopConfigLine"_s);
        edtDesktopConfigLine->setReadOnly(true);
        edtDesktopConfigLine->setAccessibleName(u"設定ファイルに加える行"_s);
        edtDesktopConfigLine->setPlaceholderText(u"このキーは設定ファイルに書けません"_s);
        btnDesktopConfigCopy =
            makeButton<QPushButton>(u"btnDesktopConfigCopy"_s, u"コピー"_s, parent);
        btnDesktopConfigCopy->setAutoDefault(false);
        auto *row = new QHBoxLayout;
        row->addWidget(edtDesktopConfigLine, 1);
        row->addWidget(btnDesktopConfigCopy);
        // `addLayout` belongs to box layouts only, hence the cast; the hot-key group's layout is a
        // `QVBoxLayout`.
        if (auto *box = qobject_cast<QBoxLayout *>(&group))
            box->addLayout(row);
        connect(btnDesktopConfigCopy, &QPushButton::clicked, this,
                &PopupMenuPage::btnDesktopConfigCopyClick);
        // The line follows the key the user presses in the field.
        connect(hkPopupMenu, &HotKeyEdit::hotKeyChanged, this, &PopupMenuPage::showConfigLine);
        break;
    }
    case DesktopBindingOffer::Help::None:
        break;
    }
}

void PopupMenuPage::showConfigLine()
{
    // The line is built from the session's desktop, the key in the field and this program's path.
    if (edtDesktopConfigLine)
        edtDesktopConfigLine->setText(desktopConfigLine(m_session.desktop, hkPopupMenu->hotKey(),
                                                        QCoreApplication::applicationFilePath()));
}

void PopupMenuPage::btnDesktopRegistClick()
{
    const auto request = desktopShortcutRequest(
        hkPopupMenu->hotKey(), QCoreApplication::applicationFilePath(), m_messages);
    // With no request made from the key, nothing more is done.
    if (!request)
        return;
    // Without a registration service there is nothing to ask, and the user is told so.
    if (!m_desktopShortcut) {
        reportDesktopShortcut({false, u"このデスクトップには登録の窓口がありません。"_s},
                              m_messages);
        return;
    }
    // The desktop may ask the user first and answer after this page has gone.
    btnDesktopRegist->setEnabled(false);
    // The button stays disabled until the answer comes; the guarded pointer keeps a late answer
    // from touching a page that is gone.
    m_desktopShortcut->registerShortcut(
        *request, [page = QPointer<PopupMenuPage>(this)](const platform::ShortcutResult &result) {
            if (PopupMenuPage *alive = page.data()) {
                alive->btnDesktopRegist->setEnabled(true);
                reportDesktopShortcut(result, alive->m_messages);
            }
        });
}

void PopupMenuPage::btnDesktopConfigCopyClick()
{
    // An empty field, where the placeholder says the key cannot be written, copies nothing.
    if (!edtDesktopConfigLine->text().isEmpty())
        QGuiApplication::clipboard()->setText(edtDesktopConfigLine->text());
}

void PopupMenuPage::connectList()
{
    // The list view shows `m_items` directly, so the editor's changes to the items appear in it.
    lbPopupMenu->bindList(m_items);
    // A press hands the row to the editor, which may change the selection, so the buttons are
    // refreshed after it.
    connect(lbPopupMenu, &ItemListView::rowPressed, this, [this](int row) {
        m_editor.press(row);
        showButtons();
    });
    // Choosing a row with the keyboard enables the buttons as a click on it does, so that the
    // list can be edited without a mouse; Enter edits the row, as a double click does.
    connect(lbPopupMenu, &ItemListView::keyboardMoved, this, [this](int row) {
        m_editor.press(row);
        showButtons();
    });
    connect(lbPopupMenu, &ItemListView::enterPressed, this, [this] {
        // Enter edits only when a row is selected.
        if (m_items.hasSelection())
            btnPopupMenuEditClick();
    });
    connect(lbPopupMenu, &ItemListView::deletePressed, this, [this] {
        // The buttons are refreshed only when the editor reports that the Delete key changed the
        // list.
        if (m_editor.deleteKey(m_messages))
            showButtons();
    });
    connect(lbPopupMenu, &ItemListView::doubleClickedRow, this, [this](int row) {
        // A double click below the last row gives a negative row and edits nothing.
        if (row >= 0)
            btnPopupMenuEditClick();
    });
    connect(lbPopupMenu, &ItemListView::dragMoved, this, &PopupMenuPage::lbPopupMenuDragOver);
    connect(lbPopupMenu, &ItemListView::dropped, this, &PopupMenuPage::lbPopupMenuDragDrop);
    // Ending the drag stops any auto-scroll still running.
    connect(lbPopupMenu, &ItemListView::dragEnded, &AutoScrollTimer, &QTimer::stop);
}

void PopupMenuPage::showButtons()
{
    // Each flag enables one button; Add, Separator and the genre button are not touched here and
    // stay enabled.
    const PopupListButtons &state = m_editor.buttons();
    btnPopupMenuEdit->setEnabled(state.edit);
    btnPopupMenuDelete->setEnabled(state.del);
    btnPopupMenuAllDelete->setEnabled(state.allDelete);
    btnPopupMenuUp->setEnabled(state.up);
    btnPopupMenuDown->setEnabled(state.down);
}

bool PopupMenuPage::checkItems()
{
    return m_editor.checkItems(m_messages);
}

void PopupMenuPage::focusItemList()
{
    lbPopupMenu->setFocus(Qt::OtherFocusReason);
}

TShortCut PopupMenuPage::hotKey() const
{
    return hkPopupMenu->hotKey();
}

bool PopupMenuPage::pmFavorite() const
{
    return cbPmFavoriteAdd->isChecked();
}

bool PopupMenuPage::pmHistory() const
{
    return cbPmHistoryAdd->isChecked();
}

bool PopupMenuPage::pmSearch() const
{
    return cbPmSearchAdd->isChecked();
}

void PopupMenuPage::setPmFavorite(bool on)
{
    cbPmFavoriteAdd->setChecked(on);
}

void PopupMenuPage::setPmHistory(bool on)
{
    cbPmHistoryAdd->setChecked(on);
}

void PopupMenuPage::setItems(const ListFileContent &content)
{
    m_items.setContent(content);
    m_editor.setUp();
    showButtons();
}

void PopupMenuPage::btnPopupMenuAddClick()
{
    // The dialog adds to the popup list at the position the settings give; only an accepted dialog
    // tells the editor and refreshes the buttons.
    TfrmAdd dialog(ItemTarget::popupList(m_items), m_data.settings().otherRegistPos, m_messages,
                   window());
    if (dialog.exec() == QDialog::Accepted) {
        m_editor.addDialogAccepted();
        showButtons();
    }
}

void PopupMenuPage::btnPopupMenuEditClick()
{
    // The editor may refuse, showing a message through `m_messages`, and then no dialog opens.
    if (!m_editor.mayEdit(m_messages))
        return;
    TfrmEdit dialog(ItemTarget::popupList(m_items), m_messages, window());
    dialog.exec();
}

void PopupMenuPage::btnPopupMenuDeleteClick()
{
    m_editor.btnDelete(m_messages);
    showButtons();
}

void PopupMenuPage::btnPopupMenuAllDeleteClick()
{
    m_editor.btnAllDelete();
    showButtons();
}

void PopupMenuPage::btnPopupMenuUpClick()
{
    m_editor.btnUp();
}

void PopupMenuPage::btnPopupMenuDownClick()
{
    m_editor.btnDown();
}

void PopupMenuPage::btnPopupMenuSepClick()
{
    m_editor.btnSep();
    showButtons();
}

void PopupMenuPage::btnGenreAddClick()
{
    // The picker is placed over the settings window only while that window is visible, and
    // otherwise with no window to place it over.
    TfrmPMGenreAdd picker(m_data, m_messages, window());
    picker.setWindowLayer(m_layer);
    picker.placeOver(window()->isVisible() ? window() : nullptr);
    picker.exec();
}

void PopupMenuPage::sbFavListCopyClick()
{
    // The buttons are refreshed only when the copy from the favorites reports a change.
    if (m_editor.favListCopy(m_data.favorites(), m_messages))
        showButtons();
}

void PopupMenuPage::lbPopupMenuDragOver(int row)
{
    // No step leaves the step and the timer as they are; a step of 0 stops the timer, and any
    // other step starts it unless it is already running.
    const auto step = lbPopupMenu->autoScrollStepAt(row);
    if (!step)
        return;
    // Storing the step while the timer runs changes the speed at once: a step of 2 moves the top
    // row down two rows per tick, and -1 moves it up one.
    AutoScrollStep = *step;
    if (*step == 0)
        AutoScrollTimer.stop();
    else if (!AutoScrollTimer.isActive())
        AutoScrollTimer.start();
}

void PopupMenuPage::lbPopupMenuDragDrop(int row)
{
    // The top row is kept across the drop, so the list does not jump while the editor moves the
    // item.
    const int top = lbPopupMenu->topIndex();
    m_editor.drop(row);
    lbPopupMenu->setTopIndex(top);
}

void PopupMenuPage::AutoScrollTimerTimer()
{
    // The step may be negative, which scrolls up.
    lbPopupMenu->setTopIndex(lbPopupMenu->topIndex() + AutoScrollStep);
}

} // namespace hanapot
