#include "mainwindow.h"

#include "core/appdata.h"
#include "core/usermessages.h"
#include "core/windowrules.h"
#include "menuentry.h"
#include "widgets/appicon.h"
#include "widgets/itemlistview.h"
#include "widgets/listdelegate.h"
#include "widgets/programfont.h"
#include "windows/programservices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// The kaomoji and AA lists share their tab with a genre box of this height (with its gap).
constexpr int GenreBoxHeight = 18;

// A tab bar that measures its tabs only once something needs its size: adding a tab and
// choosing one measure them at once, which loads the fonts, and a program that starts in the
// tray has no use for them until its window is first shown.
class MeasureLaterTabBar final : public QTabBar {
public:
    using QTabBar::QTabBar;

    QSize sizeHint() const override
    {
        measure();
        return QTabBar::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        measure();
        return QTabBar::minimumSizeHint();
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        return m_measured ? QTabBar::tabSizeHint(index) : QSize();
    }
    void showEvent(QShowEvent *event) override
    {
        measure();
        QTabBar::showEvent(event);
    }

private:
    void measure() const
    {
        if (m_measured)
            return;
        m_measured = true;
        // Setting a size lays the tabs out again, with their real sizes.
        auto *self = const_cast<MeasureLaterTabBar *>(this);
        self->setIconSize(iconSize());
    }

    mutable bool m_measured = false;
};

// A button that opens a menu (dropDownMenu): the style's menu arrow says so before it is pressed.
class MenuButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void initStyleOption(QStyleOptionToolButton *option) const override
    {
        QToolButton::initStyleOption(option);
        option->features |= QStyleOptionToolButton::HasMenu;
    }
};

// The look of every button of the pages: a caption, or a picture with its caption as the tip.
void setUpButton(QToolButton &button, const QString &text, const QString &icon)
{
    button.setAutoRaise(true);
    button.setFocusPolicy(Qt::TabFocus);
    button.setAccessibleName(text);
    button.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (icon.isEmpty()) {
        button.setText(text);
        button.setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        button.setIcon(deferredIcon(u":/buttons/"_s + icon));
        button.setIconSize(QSize(16, 16));
        button.setToolTip(text);
    }
}

class PageTabWidget final : public QTabWidget {
public:
    explicit PageTabWidget(QWidget *parent) : QTabWidget(parent)
    {
        setTabBar(new MeasureLaterTabBar(this));
    }
};

} // namespace

TfrmMain::TfrmMain(AppData &appData, UserMessages &messages, ProgramServices &program,
                   QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_data(appData), m_messages(messages), m_program(program)
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(u"Hanapot"_s);
    setWindowIcon(appIcon());
    setFont(programFont());
    setMinimumSize(MinimumWidth, MinimumHeight);

    pcMain = new PageTabWidget(this);
    pcMain->setObjectName(u"pcMain"_s);
    pcMain->setAccessibleName(u"リストの選択"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcMain);
    pcMain->addTab(makeTab(tsFavorite, m_data.favorites(), lbFavorite, nullptr), u"お気に入り"_s);
    pcMain->addTab(makeTab(tsKaomoji, m_data.kaomoji(), lbKaomoji, &cbMain), u"顔文字"_s);
    pcMain->addTab(makeTab(tsAA, m_data.aaTitles(), lbAA, &cbAA), u"AA"_s);
    pcMain->addTab(makeTab(tsHistory, m_data.history(), lbHistory, nullptr), u"履歴"_s);

    if (auto *tabs = pcMain->findChild<QTabBar *>())
        tabs->setAccessibleName(u"リストの選択"_s);
    // Window managers that honour size increments let the user drag the height in whole rows.
    setBaseSize(0, ExtraHeight + 2 * lbFavorite->frameWidth());
    setSizeIncrement(1, ListRowDelegate::RowHeight); // the font's rows once it is laid out

    makeMenus();
    makeSearch(*layout);

    TSettings &s = m_data.settings();
    // The stored place and size may be anything; the window opens where the user can reach it,
    // and a place or size that had to change is what the settings keep from now on.
    const QRect start =
        reachableGeometry({s.windowLeft, s.windowTop, s.windowWidth, s.windowHeight},
                          monitorAreas(), minimumSize(), frameMargins());
    s.windowLeft = start.left();
    s.windowTop = start.top();
    s.windowWidth = start.width();
    s.windowHeight = start.height();
    // The place is the client area's: before the window manager has framed the window, that is
    // the one place every platform applies alike.
    setGeometry(QRect(start.topLeft(), QSize(320, 294)));
    m_startSize = start.size();
    pcMain->setCurrentIndex(
        s.otherTabIndex >= 0 && s.otherTabIndex < pcMain->count() ? s.otherTabIndex : 0);
    applyWindowStyle();
    fillGenreBoxes();
    connectList(lbFavorite, m_data.favorites(), tsFavorite);
    connectList(lbKaomoji, m_data.kaomoji(), tsKaomoji);
    connectList(lbAA, m_data.aaTitles(), tsAA);
    connectList(lbHistory, m_data.history(), tsHistory);
    connect(cbMain, &QComboBox::activated, this, [this](int index) {
        m_program.setHoldOpen(true);
        m_data.selectGenre(index);
        m_program.setHoldOpen(false);
        UpdateListButtons();
    });
    connect(cbAA, &QComboBox::activated, this, [this](int index) {
        m_program.setHoldOpen(true);
        m_data.selectAAGenre(index);
        m_program.setHoldOpen(false);
        UpdateListButtons();
    });
    connect(pcMain, &QTabWidget::currentChanged, this, [this] {
        if (ItemListView *list = tabView(currentTab()))
            list->setFocus();
        UpdateListButtons();
        m_data.scheduleSave();
    });
    connect(&m_data, &AppData::aboutToSave, this, &TfrmMain::storeWindowState);
    connectGenreEditors();

    AutoScrollTimer.setInterval(150);
    connect(&AutoScrollTimer, &QTimer::timeout, this, &TfrmMain::AutoScrollTimerTimer);
    PerfectAutoHideTimer1.setInterval(100);
    connect(&PerfectAutoHideTimer1, &QTimer::timeout, this, &TfrmMain::PerfectAutoHideTimer1Timer);
    PerfectAutoHideTimer2.setInterval(s.miniWindowFormHide);
    PerfectAutoHideTimer2.setSingleShot(true);
    connect(&PerfectAutoHideTimer2, &QTimer::timeout, this, &TfrmMain::PerfectAutoHideTimer2Timer);

    UpdateListButtons();
    // The pages are laid out when the window is first shown (makeTab).
    for (int i = 0; i < pcMain->count(); ++i)
        pcMain->widget(i)->layout()->setEnabled(true);
}

TfrmMain::~TfrmMain() = default;

QToolButton *TfrmMain::makeButton(QWidget *parent, const QString &text, const QString &icon)
{
    auto *button = new QToolButton(parent);
    setUpButton(*button, text, icon);
    return button;
}

QWidget *TfrmMain::makeTab(Tab tab, TItemList &model, ItemListView *&list, QComboBox **genres)
{
    static constexpr const char *ListNames[] = {"lbFavorite", "lbKaomoji", "lbAA", "lbHistory"};
    auto *page = new QWidget(pcMain);
    auto *row = new QHBoxLayout(page);
    // Adding the first page, or choosing another, shows it, and showing a page lays it out at
    // once: the sizes of its buttons and rows, and with them the fonts. Nothing needs that before
    // the window is first shown, when it is laid out anyway; a program that starts in the tray
    // then loads no font at all. The constructor enables the layouts once the pages are in.
    row->setEnabled(false);
    row->setContentsMargins(2, 2, 2, 0);
    row->setSpacing(2);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    QToolButton *genreEdit = nullptr;
    if (genres) {
        auto *genreRow = new QHBoxLayout;
        genreRow->setSpacing(2);
        *genres = new QComboBox(page);
        (*genres)->setObjectName(tab == tsKaomoji ? u"cbMain"_s : u"cbAA"_s);
        (*genres)->setAccessibleName(tab == tsKaomoji ? u"顔文字のジャンル"_s : u"AAのジャンル"_s);
        (*genres)->setFixedHeight(GenreBoxHeight - 2);
        (*genres)->setItemDelegate(new ListRowDelegate(m_data.settings(), false, *genres));
        genreRow->addWidget(*genres, 1);
        genreEdit =
            makeButton(page, tab == tsKaomoji ? u"顔文字ジャンルの編集"_s : u"AAジャンルの編集"_s,
                       u"genreedit.svg"_s);
        genreEdit->setFixedSize(GenreBoxHeight, GenreBoxHeight - 2);
        genreRow->addWidget(genreEdit);
        left->addLayout(genreRow);
    }
    list = new ItemListView(page);
    static constexpr const char16_t *ListCaptions[] = {u"お気に入り", u"顔文字", u"AA", u"履歴"};
    list->setObjectName(QString::fromLatin1(ListNames[tab]));
    list->setAccessibleName(QString::fromUtf16(ListCaptions[tab]));
    list->setModel(&model);
    list->setItemDelegate(new ListRowDelegate(m_data.settings(), true, list));
    // The history keeps its order.
    list->setDragEnabled(tab != tsHistory);
    if (tab == tsFavorite)
        list->setEmptyText(u"お気に入りはありません"_s);
    else if (tab == tsHistory)
        list->setEmptyText(u"履歴はありません"_s);
    left->addWidget(list);
    row->addLayout(left, 1);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *icons = new QHBoxLayout;
    icons->setSpacing(2);
    QToolButton *autoPaste = makeButton(page, u"自動貼り付け"_s, u"autopaste.svg"_s);
    QToolButton *copy = makeButton(page, u"コピー"_s, u"copy.svg"_s);
    icons->addWidget(autoPaste);
    icons->addWidget(copy);
    column->addLayout(icons);
    connect(autoPaste, &QToolButton::clicked, this, [this, tab] { useSelected(tab, true); });
    connect(copy, &QToolButton::clicked, this, [this, tab] { useSelected(tab, false); });

    auto add = [&](const QString &text) {
        QToolButton *button = makeButton(page, text);
        column->addWidget(button);
        return button;
    };
    // 登録 opens a menu of the ways to add.
    auto addMenuButton = [&] {
        auto *button = new MenuButton(page);
        setUpButton(*button, u"登録"_s, {});
        column->addWidget(button);
        return button;
    };
    QToolButton *option = nullptr;
    QToolButton *quit = nullptr;
    switch (tab) {
    case tsFavorite:
        sbAutoPaste1 = autoPaste;
        sbCopy1 = copy;
        sbAdd1 = addMenuButton();
        sbEdit1 = add(u"編集"_s);
        sbDelete1 = add(u"削除"_s);
        break;
    case tsKaomoji:
        sbAutoPaste2 = autoPaste;
        sbCopy2 = copy;
        sbGenreEdit = genreEdit;
        sbAdd2 = addMenuButton();
        sbEdit2 = add(u"編集"_s);
        sbDelete2 = add(u"削除"_s);
        break;
    case tsAA:
        sbAutoPaste4 = autoPaste;
        sbCopy4 = copy;
        sbAAGenreEdit = genreEdit;
        sbAAPreview = add(u"プレビュー"_s);
        sbAdd4 = addMenuButton();
        sbEdit4 = add(u"編集"_s);
        sbDelete4 = add(u"削除"_s);
        break;
    case tsHistory:
        sbAutoPaste3 = autoPaste;
        sbCopy3 = copy;
        sbHistoryAllDelete = add(u"全て削除"_s);
        sbDelete3 = add(u"削除"_s);
        break;
    }
    option = add(u"設定"_s);
    connect(option, &QToolButton::clicked, this, [this] { m_program.sbOption1Click(); });
    QToolButton **const optionButtons[] = {&sbOption1, &sbOption2, &sbOption4, &sbOption3};
    *optionButtons[tab] = option;
    quit = add(u"終了"_s);
    connect(quit, &QToolButton::clicked, this, [this] { m_program.sbQuit1Click(); });
    column->addStretch(1);
    row->addLayout(column);
    return page;
}

void TfrmMain::makeMenus()
{
    pmMain = new QMenu(this);
    mnuAutoPaste = pmMain->addAction(u"自動貼り付け(&A)"_s);
    showKey(mnuAutoPaste, Qt::Key_Enter);
    mnuCopy = pmMain->addAction(u"コピー(&C)"_s);
    pmMain->addSeparator();
    mnuFavoriteAdd = pmMain->addAction(u"お気に入りに登録(&F)"_s);
    mnuPopupMenuAdd = pmMain->addAction(u"ポップアップメニューに登録(&P)"_s);
    mnuSep1 = pmMain->addSeparator();
    mnuAdd = pmMain->addAction(u"新規登録(&N)"_s);
    mnuClipAdd = pmMain->addAction(u"クリップボードから登録(&V)"_s);
    mnuEdit = pmMain->addAction(u"編集(&E)"_s);
    mnuDelete = pmMain->addAction(u"削除(&D)"_s);
    showKey(mnuDelete, Qt::Key_Delete);
    pmMain->addSeparator();
    QMenu *move = pmMain->addMenu(u"移動(&M)"_s);
    mnuMove = move->menuAction();
    mnuUp = move->addAction(u"上に移動(&U)"_s);
    mnuDown = move->addAction(u"下に移動(&D)"_s);
    move->addSeparator();
    mnuIUp = move->addAction(u"一番上に移動(&T)"_s);
    mnuIDown = move->addAction(u"一番下に移動(&B)"_s);

    pmAdd = new QMenu(this);
    mnuAddSub = pmAdd->addAction(u"新規登録(&N)"_s);
    mnuClipAddSub = pmAdd->addAction(u"クリップボードから登録(&V)"_s);
    mnuSep3 = pmAdd->addSeparator();
    mnuFavoriteAddSub = pmAdd->addAction(u"お気に入りに登録(&F)"_s);
    mnuPopupMenuAddSub = pmAdd->addAction(u"ポップアップメニューに登録(&P)"_s);

    pmHistory = new QMenu(this);
    mnuAutoPasteHistory = pmHistory->addAction(u"自動貼り付け(&A)"_s);
    showKey(mnuAutoPasteHistory, Qt::Key_Enter);
    mnuCopyHistory = pmHistory->addAction(u"コピー(&C)"_s);
    pmHistory->addSeparator();
    mnuHistoryDelete = pmHistory->addAction(u"削除(&D)"_s);
    showKey(mnuHistoryDelete, Qt::Key_Delete);
    mnuHitstoryAllDelete = pmHistory->addAction(u"履歴を全て削除(&H)"_s);

    makeAAMenus();

    connect(pmMain, &QMenu::aboutToShow, this, &TfrmMain::pmMainPopup);
    connect(pmAdd, &QMenu::aboutToShow, this, &TfrmMain::pmAddPopup);
    connect(pmHistory, &QMenu::aboutToShow, this, &TfrmMain::pmHistoryPopup);

    connect(mnuAutoPaste, &QAction::triggered, this,
            [this] { useSelected(Tab(currentTab()), true); });
    connect(mnuCopy, &QAction::triggered, this, [this] { useSelected(Tab(currentTab()), false); });
    connect(mnuFavoriteAdd, &QAction::triggered, this, &TfrmMain::mnuFavoriteAddSubClick);
    connect(mnuFavoriteAddSub, &QAction::triggered, this, &TfrmMain::mnuFavoriteAddSubClick);
    connect(mnuPopupMenuAdd, &QAction::triggered, this, &TfrmMain::mnuPopupMenuAddSubClick);
    connect(mnuPopupMenuAddSub, &QAction::triggered, this, &TfrmMain::mnuPopupMenuAddSubClick);
    connect(mnuAdd, &QAction::triggered, this, &TfrmMain::mnuAddSubClick);
    connect(mnuAddSub, &QAction::triggered, this, &TfrmMain::mnuAddSubClick);
    connect(mnuClipAdd, &QAction::triggered, this, &TfrmMain::mnuClipAddSubClick);
    connect(mnuClipAddSub, &QAction::triggered, this, &TfrmMain::mnuClipAddSubClick);
    connect(mnuEdit, &QAction::triggered, this, &TfrmMain::sbEdit1Click);
    connect(mnuDelete, &QAction::triggered, this, [this] { deleteSelected(Tab(currentTab())); });
    connect(mnuUp, &QAction::triggered, this, [this] { moveSelected(0); });
    connect(mnuDown, &QAction::triggered, this, [this] { moveSelected(1); });
    connect(mnuIUp, &QAction::triggered, this, [this] { moveSelected(2); });
    connect(mnuIDown, &QAction::triggered, this, [this] { moveSelected(3); });
    connect(mnuAutoPasteHistory, &QAction::triggered, this,
            [this] { useSelected(tsHistory, true); });
    connect(mnuCopyHistory, &QAction::triggered, this, [this] { useSelected(tsHistory, false); });
    connect(mnuHistoryDelete, &QAction::triggered, this, [this] { deleteSelected(tsHistory); });
    connect(mnuHitstoryAllDelete, &QAction::triggered, this, &TfrmMain::sbHistoryAllDeleteClick);

    for (QToolButton *add : {sbAdd1, sbAdd2})
        connect(add, &QToolButton::clicked, this, [this, add] { sbAdd1Click(add); });
    connect(sbEdit1, &QToolButton::clicked, this, &TfrmMain::sbEdit1Click);
    connect(sbEdit2, &QToolButton::clicked, this, &TfrmMain::sbEdit1Click);
    connect(sbDelete1, &QToolButton::clicked, this, [this] { deleteSelected(tsFavorite); });
    connect(sbDelete2, &QToolButton::clicked, this, [this] { deleteSelected(tsKaomoji); });
    connect(sbDelete3, &QToolButton::clicked, this, [this] { deleteSelected(tsHistory); });
    connect(sbHistoryAllDelete, &QToolButton::clicked, this, &TfrmMain::sbHistoryAllDeleteClick);
}

void TfrmMain::fillGenreBoxes()
{
    cbMain->clear();
    cbMain->addItems(m_data.genres());
    cbMain->setMaxVisibleItems(std::max(1, static_cast<int>(m_data.genres().size())));
    cbMain->setCurrentIndex(m_data.genreIndex());
    cbAA->clear();
    cbAA->addItems(m_data.aaGenres());
    cbAA->setMaxVisibleItems(std::max(1, static_cast<int>(m_data.aaGenres().size())));
    cbAA->setCurrentIndex(m_data.aaGenreIndex());
}

void TfrmMain::applyWindowStyle()
{
    const TSettings &s = m_data.settings();
    setStayOnTop(s.windowStayOnTop);
    const bool translucent = s.windowAlphaBlend && s.windowAlphaBlendMain;
    setWindowOpacity(translucent ? windowAlpha(s.windowAlphaBlendValue) / 255.0 : 1.0);
}

void TfrmMain::storeWindowState()
{
    TSettings &s = m_data.settings();
    // A window never shown this run keeps what was read. Otherwise the values change only when
    // the window was moved or resized since it was shown: showing it, and the window manager
    // framing it, change nothing. The place is the client area's, as it is applied at start, so
    // that it does not creep by the frame.
    if (!FFirstShow) {
        if (geometry().topLeft() != m_placedAt) {
            m_placedAt = geometry().topLeft();
            s.windowLeft = m_placedAt.x();
            s.windowTop = m_placedAt.y();
        }
        if (size() != m_placedSize) {
            m_placedSize = size();
            s.windowWidth = m_placedSize.width();
            s.windowHeight = m_placedSize.height();
        }
    }
    s.otherTabIndex = pcMain->currentIndex();
    s.miniWindowFormHide = PerfectAutoHideTimer2.interval();
}

} // namespace hanapot
