#include "mainwindow.h"

#include "core/appdata.h"
#include "core/usermessages.h"
#include "windows/appicon.h"
#include "windows/listdelegate.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

constexpr int RowHeight = 16;
// The window is this much taller than the favourites list (tab bar and margins).
constexpr int ExtraHeight = 34;
// The kaomoji and AA lists share their tab with a genre box.
constexpr int GenreBoxHeight = 18;

QListView *makeList(QAbstractItemModel &model, const TSettings &settings, QWidget *parent)
{
    auto *list = new QListView(parent);
    list->setModel(&model);
    list->setItemDelegate(new ListRowDelegate(settings, true, list));
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

// Keeps a list view's selection and its model's selected index the same.
void bindSelection(QListView *view, TItemList &list)
{
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, &list,
                     [&list](const QModelIndex &current) {
                         list.setSelectedIndex(current.isValid() ? current.row() : -1);
                     });
    auto follow = [view, &list](int index) {
        const QModelIndex wanted = list.index(index);
        if (view->currentIndex() != wanted)
            view->setCurrentIndex(wanted);
    };
    QObject::connect(&list, &TItemList::selectionChanged, view, follow);
    QObject::connect(&list, &QAbstractItemModel::modelReset, view,
                     [follow, &list] { follow(list.selectedIndex()); });
    follow(list.selectedIndex());
}

} // namespace

TfrmMain::TfrmMain(AppData &appData, UserMessages &messages, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      m_data(appData), m_messages(messages)
{
    setWindowTitle(u"Hanapot"_s);
    setWindowIcon(appIcon());
    QFont font;
    font.setFamilies({u"ＭＳ Ｐゴシック"_s, u"IPAPGothic"_s, u"IPAGothic"_s, u"Noto Sans CJK JP"_s});
    font.setPixelSize(12);
    setFont(font);
    setMinimumSize(250, 2 * RowHeight + ExtraHeight);
    // Window managers that honour size increments let the user drag the height in whole rows.
    setSizeIncrement(1, RowHeight);

    pcMain = new QTabWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcMain);

    pcMain->addTab(makeTab(m_data.favorites(), lbFavorite, nullptr,
                           {u"登録"_s, u"編集"_s, u"削除"_s, u"設定"_s, u"終了"_s}, 4),
                   u"お気に入り"_s);
    pcMain->addTab(makeTab(m_data.kaomoji(), lbKaomoji, &cbMain,
                           {u"登録"_s, u"編集"_s, u"削除"_s, u"設定"_s, u"終了"_s}, 4),
                   u"顔文字"_s);
    pcMain->addTab(makeTab(m_data.aaTitles(), lbAA, &cbAA,
                           {u"プレビュー"_s, u"登録"_s, u"編集"_s, u"削除"_s, u"設定"_s,
                            u"終了"_s},
                           5),
                   u"AA"_s);
    pcMain->addTab(makeTab(m_data.history(), lbHistory, nullptr,
                           {u"全て削除"_s, u"削除"_s, u"設定"_s, u"終了"_s}, 3),
                   u"履歴"_s);
    lbFavorite->setObjectName(u"lbFavorite"_s);
    lbKaomoji->setObjectName(u"lbKaomoji"_s);
    lbAA->setObjectName(u"lbAA"_s);
    lbHistory->setObjectName(u"lbHistory"_s);

    const TSettings &s = m_data.settings();
    move(s.windowLeft, s.windowTop);
    resize(320, 294);
    pcMain->setCurrentIndex(s.otherTabIndex >= 0 && s.otherTabIndex < pcMain->count()
                                ? s.otherTabIndex
                                : 0);
    applyWindowStyle();
    fillGenreBoxes();
    bindSelection(lbFavorite, m_data.favorites());
    bindSelection(lbKaomoji, m_data.kaomoji());
    bindSelection(lbAA, m_data.aaTitles());
    bindSelection(lbHistory, m_data.history());
    connect(cbMain, &QComboBox::activated, &m_data, &AppData::selectGenre);
    connect(cbAA, &QComboBox::activated, &m_data, &AppData::selectAAGenre);
    connect(pcMain, &QTabWidget::currentChanged, &m_data, &AppData::scheduleSave);
    connect(&m_data, &AppData::aboutToSave, this, &TfrmMain::storeWindowState);

    pmTaskTray = new QMenu(this);
    auto *open = pmTaskTray->addAction(u"メインウィンドウを表示(&O)"_s);
    pmTaskTray->setDefaultAction(open);
    connect(open, &QAction::triggered, this, &TfrmMain::mnuHanapotOpenClick);
    auto *quit = pmTaskTray->addAction(u"終了(&X)"_s);
    connect(quit, &QAction::triggered, this, &TfrmMain::sbQuit1Click);

    TrayIcon = new QSystemTrayIcon(appIcon(), this);
    TrayIcon->setToolTip(u"Hanapot"_s);
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    TrayIconClick();
                else if (reason == QSystemTrayIcon::Context)
                    TrayIconMouseUp();
            });
    TrayIcon->show();
}

TfrmMain::~TfrmMain() = default;

QWidget *TfrmMain::makeTab(TItemList &model, QListView *&list, QComboBox **genres,
                           const QStringList &buttons, int quitButton)
{
    auto *page = new QWidget(pcMain);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 0);
    row->setSpacing(2);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    if (genres) {
        *genres = new QComboBox(page);
        (*genres)->setFixedHeight(GenreBoxHeight - 2);
        (*genres)->setItemDelegate(new ListRowDelegate(m_data.settings(), false, *genres));
        left->addWidget(*genres);
    }
    list = makeList(model, m_data.settings(), page);
    left->addWidget(list);
    row->addLayout(left, 1);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    for (int i = 0; i < buttons.size(); ++i) {
        auto *button = new QToolButton(page);
        button->setText(buttons.at(i));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (i == quitButton)
            connect(button, &QToolButton::clicked, this, &TfrmMain::sbQuit1Click);
        else
            button->setEnabled(false); // the list commands come with their own windows
        column->addWidget(button);
    }
    column->addStretch(1);
    row->addLayout(column);
    return page;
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
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, s.windowStayOnTop);
    const bool translucent = s.windowAlphaBlend && s.windowAlphaBlendMain;
    setWindowOpacity(translucent ? alphaFromPercent(s.windowAlphaBlendValue) / 255.0 : 1.0);
    if (wasVisible)
        show();
}

void TfrmMain::storeWindowState()
{
    TSettings &s = m_data.settings();
    // The position is the client area's, as it is applied at start (before the window manager
    // has framed the window), so that it does not creep by the frame on every run.
    s.windowLeft = geometry().x();
    s.windowTop = geometry().y();
    // A window never shown this run still has its start-up size; the size the user chose last
    // time stays as it was read.
    if (!FFirstShow) {
        s.windowWidth = width();
        s.windowHeight = height();
    }
    s.otherTabIndex = pcMain->currentIndex();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    if (FFirstShow) {
        FFirstShow = false;
        const TSettings &s = m_data.settings();
        resize(s.windowWidth, s.windowHeight);
    }
    QWidget::showEvent(event);
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

// The lists show whole rows only, and the window follows the favourites list: it is always
// ExtraHeight taller than that list.
void TfrmMain::FormResize()
{
    if (m_resizing || !lbFavorite)
        return;
    m_resizing = true;
    const int frame = 2 * lbFavorite->frameWidth();
    const int rows = std::max(2, (height() - ExtraHeight - frame) / RowHeight);
    const int favorite = rows * RowHeight + frame;
    lbFavorite->setFixedHeight(favorite);
    lbHistory->setFixedHeight(favorite);
    lbKaomoji->setFixedHeight(favorite - GenreBoxHeight);
    lbAA->setFixedHeight(favorite - GenreBoxHeight);
    if (height() != favorite + ExtraHeight)
        resize(width(), favorite + ExtraHeight);
    m_resizing = false;
    if (isVisible())
        m_data.scheduleSave();
}

void TfrmMain::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (isVisible())
        m_data.scheduleSave();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!m_quitting && m_data.settings().windowCloseMinimize) {
        hide();
        event->ignore();
        return;
    }
    if (!m_quitting)
        FormCloseQuery();
    hide();
    event->ignore();
}

void TfrmMain::FormCloseQuery()
{
    m_data.saveAll();
}

void TfrmMain::mnuHanapotOpenClick()
{
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void TfrmMain::TrayIconClick()
{
    if (isVisible())
        return;
    const QPoint cursor = QCursor::pos();
    move(cursor);
    if (const QScreen *screen = QGuiApplication::screenAt(cursor)) {
        const QRect bounds = screen->geometry();
        const QSize size = FFirstShow ? QSize(m_data.settings().windowWidth,
                                              m_data.settings().windowHeight)
                                      : frameGeometry().size();
        QPoint at = cursor;
        if (at.y() < bounds.top())
            at.setY(bounds.top());
        if (at.x() < bounds.left())
            at.setX(bounds.left());
        if (cursor.y() + size.height() > bounds.bottom() + 1)
            at.setY(bounds.bottom() + 1 - size.height());
        if (cursor.x() + size.width() > bounds.right() + 1)
            at.setX(bounds.right() + 1 - size.width());
        move(at);
    }
    show();
    raise();
    activateWindow();
}

void TfrmMain::TrayIconMouseUp()
{
    FHoldOpen = true;
    pmTaskTray->exec(QCursor::pos());
    FHoldOpen = false;
}

void TfrmMain::sbQuit1Click()
{
    if (m_quitting)
        return;
    // A short pause first, as a click on "終了" in a menu lets the menu close before the windows go.
    QTimer::singleShot(100, this, [this] {
        m_quitting = true;
        FormCloseQuery();
        hide();
        Q_EMIT quitFinished();
    });
}

} // namespace hanapot
