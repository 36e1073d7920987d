// The main window's life: showing, hiding, resizing, closing, the tray icon, the automatic
// closing and the way it runs its dialogs and menus.
#include "core/appdata.h"
#include "core/windowrules.h"
#include "mainwindow.h"
#include "windows/itemlistview.h"
#include "windows/listdelegate.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

namespace hanapot {
namespace {

// The window is this much taller than the favourites list (tab bar and margins).
constexpr int ExtraHeight = 34;
constexpr int GenreBoxHeight = 18;

QRect monitorNear(const QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

void TfrmMain::showEvent(QShowEvent *event)
{
    if (FFirstShow) {
        FFirstShow = false;
        const TSettings &s = m_data.settings();
        resize(s.windowWidth, s.windowHeight);
    }
    QWidget::showEvent(event);
    // The keyboard starts in the list, so that arrows, Enter, Delete and the menu key work at once.
    if (ItemListView *list = tabView(currentTab()))
        list->setFocus();
    if (m_data.settings().miniWindowIconMode)
        PerfectAutoHideTimer1.start();
}

void TfrmMain::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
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
    const int rows = std::max(2, (height() - ExtraHeight - frame) / row);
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
    if (isVisible())
        m_data.scheduleSave();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Closing only ever hides the window: the program stays in the tray until Quit.
    event->ignore();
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
        FormCloseQuery();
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
    if (isVisible())
        return;
    const QPoint cursor = QCursor::pos();
    const QSize size = FFirstShow
                           ? QSize(m_data.settings().windowWidth, m_data.settings().windowHeight)
                           : frameGeometry().size();
    QRect monitor;
    if (const QScreen *screen = QGuiApplication::screenAt(cursor))
        monitor = screen->geometry();
    move(monitor.isValid() ? fitToMonitor(QRect(cursor, size), monitor) : cursor);
    show();
    raise();
    activateWindow();
}

void TfrmMain::TrayIconMouseUp()
{
    execMenu(*pmTaskTray, QCursor::pos());
}

int TfrmMain::execMenu(QMenu &menu, const QPoint &at)
{
    FHoldOpen = true;
    menu.exec(at);
    FHoldOpen = false;
    return 0;
}

void TfrmMain::setStayOnTop(bool on)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the flags hides the window; bring it back as it was.
    if (wasVisible)
        show();
}

int TfrmMain::runDialog(QWidget &dialog, bool belowCaption)
{
    FHoldOpen = true;
    dialog.adjustSize();
    if (isVisible()) {
        const QPoint at(geometry().left(), geometry().top() + (belowCaption ? FCaptionHeight : 0));
        dialog.move(fitToMonitor(QRect(at, dialog.frameGeometry().size()), monitorNear(*this)));
    } else {
        const QRect monitor = monitorNear(*this);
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
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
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
