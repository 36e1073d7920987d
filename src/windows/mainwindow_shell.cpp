// The main window's life: showing, hiding, resizing, closing, the tray icon, the automatic
// closing and the way it runs its dialogs and menus.
#include "core/appdata.h"
#include "core/windowrules.h"
#include "mainwindow.h"
#include "platform/windowlayer.h"
#include "widgets/itemlistview.h"
#include "widgets/listdelegate.h"
#include "widgets/monitors.h"
#include "windows/miniwindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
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
    // Not framed yet: a title bar of the style's height is taken to lie above the window.
    return {0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0};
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
// ExtraHeight taller than that list.
void TfrmMain::FormResize()
{
    if (m_resizing || !lbFavorite)
        return;
    m_resizing = true;
    const int frame = 2 * lbFavorite->frameWidth();
    const int row = ListRowDelegate::RowHeight;
    int rows = std::max(2, (height() - ExtraHeight - frame) / row);
    if (rows * row + frame + ExtraHeight < minimumHeight())
        ++rows;
    const int favorite = rows * row + frame;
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
    if (!m_quitting && !m_data.settings().windowCloseMinimize)
        FormCloseQuery();
    hide();
}

void TfrmMain::FormCloseQuery()
{
    m_data.saveAll(AppData::SaveKind::CloseQuery);
}

void TfrmMain::sbQuit1Click()
{
    if (m_quitting)
        return;
    m_quitting = true;
    // A short pause first, so that a menu that asked for Quit has closed before the windows go.
    QTimer::singleShot(100, this, [this] {
        // The mini window goes first; its place is already in the settings the close query
        // writes.
        if (TfrmIcon *mini = m_mini.data())
            mini->close();
        FormCloseQuery();
        releaseHotKey();
        hide();
        Q_EMIT quitFinished();
    });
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
    if (isVisible() || optionsDialogShowing() || aboutBoxShowing())
        return;
    const QPoint cursor = QCursor::pos();
    const QSize size = FFirstShow ? m_startSize : frameGeometry().size();
    QRect monitor;
    if (const QScreen *screen = QGuiApplication::screenAt(cursor))
        monitor = screen->geometry();
    move(monitor.isValid() ? fitToMonitor(QRect(cursor, size), monitor) : cursor);
    show();
    raise();
    activateWindow();
    TfrmIcon *mini = m_mini.data();
    if (mini && m_data.settings().miniWindowVisible && !mini->isVisible())
        mini->show();
}

void TfrmMain::TrayIconMouseUp()
{
    if (optionsDialogShowing() || aboutBoxShowing())
        return;
    execMenu(*pmTaskTray, QCursor::pos());
}

bool TfrmMain::optionsDialogShowing() const
{
    const QDialog *dialog = m_frmOption.data();
    return dialog != nullptr && dialog->isVisible();
}

bool TfrmMain::aboutBoxShowing() const
{
    const QDialog *box = m_frmVersion.data();
    return box != nullptr && box->isVisible();
}

int TfrmMain::execMenu(QMenu &menu, const QPoint &at)
{
    FHoldOpen = true;
    menu.exec(at);
    FHoldOpen = false;
    return 0;
}

void TfrmMain::dropDownMenu(QToolButton &button, QMenu &menu)
{
    FHoldOpen = true;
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
    FHoldOpen = false;
    if (chosen)
        QMetaObject::invokeMethod(chosen, &QAction::trigger, Qt::QueuedConnection);
}

void TfrmMain::setStayOnTop(bool on)
{
    m_keptAbove = on;
    if (TfrmIcon *mini = m_mini.data())
        mini->setStayOnTop(on);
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

int TfrmMain::runDialog(QWidget &dialog, bool belowCaption, bool keepSize)
{
    FHoldOpen = true;
    if (!keepSize)
        dialog.adjustSize();
    if (isVisible()) {
        // The caption's height is what the window manager's frame adds above the window; the
        // dialog's frame is taken to be like the main window's.
        const QMargins frame = frameMargins();
        FCaptionHeight = frame.top();
        const QPoint frameTopLeft = geometry().topLeft() - QPoint(frame.left(), frame.top());
        const QPoint at = frameTopLeft + QPoint(0, belowCaption ? FCaptionHeight : 0);
        const QPoint dialogFrame =
            fitToMonitor(QRect(at, dialog.size().grownBy(frame)), monitorOf(*this));
        // The dialog has not been framed yet: its client area is placed inside the frame it
        // will get.
        dialog.setGeometry(QRect(dialogFrame + QPoint(frame.left(), frame.top()), dialog.size()));
    } else {
        const QRect monitor = monitorOf(*this);
        dialog.move(monitor.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    const bool onTop = m_data.settings().windowStayOnTop;
    if (onTop)
        setStayOnTop(false);
    int result = 0;
    if (auto *modal = qobject_cast<QDialog *>(&dialog))
        result = modal->exec();
    if (onTop)
        setStayOnTop(true);
    FHoldOpen = false;
    return result;
}

bool TfrmMain::windowsKeptOnTop() const
{
    const TfrmIcon *mini = m_mini.data();
    return mini ? mini->keptOnTop() : m_keptAbove;
}

void TfrmMain::bringProgramToFront()
{
    // The window walk passes over the program's own windows wherever they stand; nothing has to
    // move on X11 before the focus goes back.
}

void TfrmMain::PerfectAutoHideTimer1Timer()
{
    const QRect window = frameGeometry();
    switch (AutoCloseRule::sample(window, QCursor::pos(), FHoldOpen)) {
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
