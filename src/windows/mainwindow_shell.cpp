// The main window's life: showing, hiding, resizing, closing, the automatic closing and the way
// it is placed.
#include "core/appdata.h"
#include "core/windowrules.h"
#include "mainwindow.h"
#include "platform/windowlayer.h"
#include "widgets/itemlistview.h"
#include "widgets/listdelegate.h"
#include "widgets/monitors.h"
#include "windows/programservices.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <vector>

namespace hanapot {
namespace {

constexpr int GenreBoxHeight = 18;

} // namespace

QList<QRect> TfrmMain::monitorAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QMargins TfrmMain::frameMargins() const
{
    // Asked of the window itself: the widget's own frame geometry is not updated when the window
    // manager frames the window without moving it.
    if (const QWindow *window = windowHandle(); window && window->handle()) {
        const QMargins frame = window->frameMargins();
        if (!frame.isNull()) {
            m_knownFrame = frame;
            return frame;
        }
    }
    // A hidden window has no frame; the one it had when last shown is the one it gets again.
    if (!m_knownFrame.isNull())
        return m_knownFrame;
    // Not framed yet: a title bar of the style's height is taken to lie above the window, and a
    // thin border around it, so that the first showing leaves room for a frame.
    return {1, style()->pixelMetric(QStyle::PM_TitleBarHeight), 1, 1};
}

// Whenever the window is shown it is brought where its title bar can be reached, no larger than
// the monitor.
void TfrmMain::keepReachable()
{
    const QRect client = geometry();
    const QRect at = reachableGeometry({client.x(), client.y(), client.width(), client.height()},
                                       monitorAreas(), minimumSize(), frameMargins());
    if (at != client)
        setGeometry(at);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    if (FFirstShow) {
        FFirstShow = false;
        resize(m_startSize);
    }
    keepReachable();
    m_placedAt = geometry().topLeft();
    m_placedSize = size();
    QWidget::showEvent(event);
    // The window is mapped with the layer it was first shown in; a later switch is repeated
    // once it is mapped again.
    if (m_keptAbove != windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        QMetaObject::invokeMethod(this, &TfrmMain::applyKeptAbove, Qt::QueuedConnection);
    // The keyboard starts in the list, so that arrows, Enter, Delete and the menu key work at once.
    if (ItemListView *list = tabView(currentTab()))
        list->setFocus();
    if (m_data.settings().miniWindowIconMode)
        PerfectAutoHideTimer1.start();
}

void TfrmMain::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The frame may still be there to be learnt now, if no move has shown it yet; a hidden
    // window soon has none, and the next showing is placed by it.
    static_cast<void>(frameMargins());
    if (m_data.settings().miniWindowIconMode) {
        PerfectAutoHideTimer1.stop();
        PerfectAutoHideTimer2.stop();
    }
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

// The lists show whole rows only, and the window follows the favourites list: it is always
// ExtraHeight taller than that list. Rows, tab bar, genre boxes and buttons are as high as the
// font needs; the sizes below are those of the standard 12-pixel font, and grow with a larger one.
void TfrmMain::FormResize()
{
    if (m_resizing || !lbFavorite || !sbAAGenreEdit)
        return;
    m_resizing = true;
    const int frame = 2 * lbFavorite->frameWidth();
    const int row = ListRowDelegate::rowHeight(lbFavorite->font());
    const int growth = row - ListRowDelegate::RowHeight;
    const int extra = ExtraHeight + growth;
    const int genreBox = GenreBoxHeight + growth;
    for (QComboBox *genres : {cbMain, cbAA})
        genres->setFixedHeight(genreBox - 2);
    for (QToolButton *edit : {sbGenreEdit, sbAAGenreEdit})
        edit->setFixedSize(genreBox, genreBox - 2);
    // Every tab whole in the tab bar, and room for the tallest column of buttons.
    setMinimumSize(std::max(MinimumWidth, pcMain->tabBar()->sizeHint().width() + 4),
                   MinimumHeight + 8 * growth);
    setBaseSize(0, extra + frame);
    setSizeIncrement(1, row);
    int rows = std::max(2, (std::max(height(), minimumHeight()) - extra - frame) / row);
    if (rows * row + frame + extra < minimumHeight())
        ++rows;
    const int favorite = rows * row + frame;
    lbFavorite->setFixedHeight(favorite);
    lbHistory->setFixedHeight(favorite);
    lbKaomoji->setFixedHeight(favorite - genreBox);
    lbAA->setFixedHeight(favorite - genreBox);
    if (height() != favorite + extra)
        resize(width(), favorite + extra);
    m_resizing = false;
    if (isVisible())
        m_data.scheduleSave();
}

void TfrmMain::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (isVisible()) {
        // Framing moves the window: the frame is learnt while it is certainly there.
        static_cast<void>(frameMargins());
        m_data.scheduleSave();
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Closing only ever hides the window: the program stays in the tray until Quit.
    event->ignore();
    static_cast<void>(frameMargins()); // still framed: the next showing is placed by it
    if (!m_program.quitting() && !m_data.settings().windowCloseMinimize)
        FormCloseQuery();
    hide();
}

void TfrmMain::FormCloseQuery()
{
    m_data.saveAll(AppData::SaveKind::CloseQuery);
}

void TfrmMain::showAtPointer(const QPoint &cursor)
{
    const QSize size = FFirstShow ? m_startSize : frameGeometry().size();
    QRect monitor;
    if (const QScreen *screen = QGuiApplication::screenAt(cursor))
        monitor = screen->geometry();
    move(monitor.isValid() ? fitToMonitor(QRect(cursor, size), monitor) : cursor);
    show();
    raise();
    activateWindow();
}

QSize TfrmMain::frameSizeWhenShown() const
{
    return (FFirstShow ? m_startSize : size()).grownBy(frameMargins());
}

void TfrmMain::showAt(const QPoint &at)
{
    if (FFirstShow) {
        FFirstShow = false;
        resize(m_startSize);
    }
    // The window is placed by its client area, inside the frame it has or will get: a window
    // that has not been framed yet would otherwise put its client area where the frame belongs.
    const QMargins frame = frameMargins();
    setGeometry(QRect(at + QPoint(frame.left(), frame.top()), size()));
    show();
    raise();
    activateWindow();
}

void TfrmMain::dropDownMenu(QToolButton &button, QMenu &menu)
{
    m_program.setHoldOpen(true);
    button.setDown(true);
    QAction *chosen = nullptr;
    {
        // Inside the menu's loop the actions only say which was chosen.
        std::vector<QSignalBlocker> quiet;
        for (QAction *action : menu.actions())
            quiet.emplace_back(action);
        chosen = menu.exec(button.mapToGlobal(QPoint(0, button.height())));
    }
    button.setDown(false);
    m_program.setHoldOpen(false);
    if (chosen)
        QMetaObject::invokeMethod(chosen, &QAction::trigger, Qt::QueuedConnection);
}

void TfrmMain::setStayOnTop(bool on)
{
    m_keptAbove = on;
    // Before the window is first made, the hint goes with it. Changing the hint later would make
    // a new window, so a window that exists switches its layer through the window manager.
    if (FFirstShow && !testAttribute(Qt::WA_WState_Created)) {
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        return;
    }
    if (isVisible())
        applyKeptAbove();
}

void TfrmMain::applyKeptAbove()
{
    if (m_layer && isVisible())
        m_layer->setKeptAbove(winId(), m_keptAbove);
}

void TfrmMain::PerfectAutoHideTimer1Timer()
{
    const QRect window = frameGeometry();
    switch (AutoCloseRule::sample(window, QCursor::pos(), m_program.holdOpen())) {
    case AutoCloseRule::Countdown::Stop:
        if (!isVisible())
            show();
        PerfectAutoHideTimer2.stop();
        break;
    case AutoCloseRule::Countdown::Start:
        // A countdown already running keeps running.
        if (!PerfectAutoHideTimer2.isActive())
            PerfectAutoHideTimer2.start();
        break;
    }
}

void TfrmMain::PerfectAutoHideTimer2Timer()
{
    hide();
    PerfectAutoHideTimer1.stop();
    PerfectAutoHideTimer2.stop();
}

} // namespace hanapot
