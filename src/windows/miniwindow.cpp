#include "miniwindow.h"

#include "core/appdata.h"
#include "core/windowrules.h"
#include "platform/windowlayer.h"
#include "popup/popupguard.h"
#include "widgets/appicon.h"
#include "windows/programservices.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// The picture of one size: our own, else the program's icon drawn at that size.
QPixmap picture(const QString &resource, QSize size)
{
    QPixmap pixmap(resource);
    if (pixmap.isNull())
        pixmap = appIcon().pixmap(size);
    if (pixmap.size() != size && !pixmap.isNull())
        pixmap = pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

// The picture is drawn when the window is first shown (showEvent).
QLabel *makePicture(QWidget *parent, const QString &name, QSize size)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(QRect(QPoint(0, 0), size));
    // The window handles the mouse for both pictures alike.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QList<QRect> monitorAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

TfrmIcon::TfrmIcon(AppData &appData, ProgramServices &program, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_data(appData), m_program(program)
{
    // The keyboard stays with the window the user is working in: that is where a kaomoji chosen
    // from the right-click menu goes.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(u"frmIcon"_s);
    setWindowTitle(u"Hanapot ミニウィンドウ"_s);
    setAccessibleName(u"Hanapot ミニウィンドウ"_s);
    setAccessibleDescription(u"クリックでメインウィンドウを表示、右クリックでポップアップメニュー、"
                             u"ドラッグで移動"_s);
    setWindowIcon(appIcon());
    // Pointing at the window, without a button, can open the main window.
    setMouseTracking(true);
    imgIconSmall = makePicture(this, u"imgIconSmall"_s, SmallSize);
    imgIconBig = makePicture(this, u"imgIconBig"_s, BigSize);
    imgIconBig->hide();

    AutoShowTimer.setInterval(50);
    AutoShowTimer.setSingleShot(true);
    connect(&AutoShowTimer, &QTimer::timeout, this, &TfrmIcon::AutoShowTimerTimer);

    FormCreate();
}

TfrmIcon::~TfrmIcon() = default;

void TfrmIcon::FormCreate()
{
    TSettings &s = m_data.settings();
    setStayOnTop(s.windowStayOnTop);
    setBig(s.miniWindowBigIcon);
    // A place off every monitor (one that has been unplugged, a hand-edited file) would leave the
    // window out of the user's reach: it is brought onto the nearest monitor, and the settings
    // keep the place it gets.
    const QSize size = this->size();
    const QRect at = reachableGeometry(
        {s.miniWindowLeft, s.miniWindowTop, size.width(), size.height()}, monitorAreas(), size);
    move(at.topLeft());
    s.miniWindowLeft = x();
    s.miniWindowTop = y();
    const bool translucent = s.windowAlphaBlend && s.windowAlphaBlendMini;
    setWindowOpacity(translucent ? windowAlpha(s.windowAlphaBlendValue) / 255.0 : 1.0);
}

bool TfrmIcon::isBig() const
{
    return !imgIconBig->isHidden();
}

void TfrmIcon::setBig(bool big)
{
    imgIconSmall->setVisible(!big);
    imgIconBig->setVisible(big);
    // A frameless window grows and shrinks from its top-left corner.
    setFixedSize(big ? BigSize : SmallSize);
}

void TfrmIcon::setStayOnTop(bool on)
{
    m_keptAbove = on;
    // As for the main window: the hint before the window is first made, the window manager's
    // layer afterwards (changing the hint would make a new window).
    if (!testAttribute(Qt::WA_WState_Created)) {
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        return;
    }
    if (isVisible())
        applyKeptAbove();
}

void TfrmIcon::applyKeptAbove()
{
    if (m_layer && isVisible())
        m_layer->setKeptAbove(winId(), m_keptAbove);
}

void TfrmIcon::showEvent(QShowEvent *event)
{
    // Drawing the pictures loads the image readers; a program whose mini window stays hidden
    // never needs them.
    if (imgIconSmall->pixmap().isNull()) {
        imgIconSmall->setPixmap(picture(u":/mini/small.svg"_s, SmallSize));
        imgIconBig->setPixmap(picture(u":/mini/big.svg"_s, BigSize));
    }
    QWidget::showEvent(event);
    // Each showing maps the window afresh, and the window manager forgets the states of a window
    // it no longer manages: the window is kept out of the taskbar and the pager again before it
    // is mapped.
    if (m_layer)
        m_layer->keepOffTaskbar(winId());
    if (m_keptAbove != windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        QMetaObject::invokeMethod(this, &TfrmIcon::applyKeptAbove, Qt::QueuedConnection);
}

void TfrmIcon::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // While the window is hidden the window manager lets go of it, and what arrives then is no
    // place the user chose.
    if (!isVisible())
        return;
    TSettings &s = m_data.settings();
    if (s.miniWindowLeft == x() && s.miniWindowTop == y())
        return;
    s.miniWindowLeft = x();
    s.miniWindowTop = y();
    m_data.scheduleSave();
}

void TfrmIcon::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->globalPosition().toPoint();
    m_windowAtPress = pos();
    m_clickPending = true;
    m_drag = Drag::None;
    AutoShowTimer.stop();
    if (event->button() == Qt::LeftButton && !m_data.settings().miniWindowPosFix) {
        // The move starts with the first motion, so that a click without one is still a click.
        m_drag = Drag::Armed;
    } else if (event->button() == Qt::RightButton) {
        // The menu's own loop takes the release; a menu that did not open leaves the click.
        if (m_program.openPopupMenu(PopupOpener::MiniWindow, m_pressAt))
            m_clickPending = false;
    }
}

void TfrmIcon::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint now = event->globalPosition().toPoint();
    const bool leftHeld = event->buttons().testFlag(Qt::LeftButton);
    if (m_drag != Drag::None && leftHeld) {
        // The window manager moves the window by the pointer's motion from the moment it takes
        // over. Where it cannot move the window (no support, no display) the window follows the
        // pointer by our own moves.
        if (m_drag == Drag::Armed && now != m_pressAt) {
            QWindow *window = windowHandle();
            m_drag = window && window->startSystemMove() ? Drag::BySystem : Drag::ByHand;
        }
        if (m_drag == Drag::ByHand)
            move(m_windowAtPress + (now - m_pressAt));
        return;
    }
    if (!m_program.mainWindowShowing() && m_data.settings().miniWindowAutoOpen &&
        !AutoShowTimer.isActive())
        AutoShowTimer.start();
}

void TfrmIcon::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_clickPending && event->globalPosition().toPoint() == m_pressAt;
    m_clickPending = false;
    m_drag = Drag::None;
    if (click && !m_program.mainWindowShowing())
        openMainWindow();
}

// A click opens the main window a little right of and below the mini window's corner, on the
// monitor the mini window is on.
void TfrmIcon::openMainWindow()
{
    const QPoint at = pos() + QPoint(ClickOffset, ClickOffset);
    const QScreen *monitor = screen();
    if (!monitor)
        monitor = QGuiApplication::primaryScreen();
    const QSize size = m_program.mainWindowFrameSize();
    m_program.showMainWindowAt(monitor ? fitToMonitor(QRect(at, size), monitor->geometry()) : at);
}

// Pointing opens the main window beside the mini window, inside the work area of the primary
// monitor and never above or left of the desktop's origin.
void TfrmIcon::AutoShowTimerTimer()
{
    AutoShowTimer.stop();
    // A click may have opened it meanwhile: then it stays where it is.
    if (m_program.mainWindowShowing())
        return;
    const int d = isBig() ? PointOffsetBig : PointOffsetSmall;
    const QSize size = m_program.mainWindowFrameSize();
    int left = std::max(0, x() + d);
    int top = std::max(0, y() + d);
    // Without a screen to ask, only the origin bounds the place.
    if (const QScreen *primary = QGuiApplication::primaryScreen()) {
        const QRect area = primary->availableGeometry();
        const int right = area.x() + area.width();
        const int bottom = area.y() + area.height();
        if (left + size.width() > right)
            left = right - size.width();
        if (top + size.height() > bottom)
            top = bottom - size.height();
    }
    m_program.showMainWindowAt({left, top});
}

} // namespace hanapot
