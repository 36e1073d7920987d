// The main window's part in the mini window: the tray menu's submenu and its commands, and the
// way the mini window opens the main window.
#include "core/appdata.h"
#include "mainwindow.h"
#include "windows/miniwindow.h"

#include <QAction>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

void TfrmMain::setMiniWindow(TfrmIcon *mini)
{
    m_mini = mini;
}

void TfrmMain::makeMiniWindowMenu()
{
    mnuSmallWindow1 = pmTaskTray->addMenu(u"ミニウィンドウ(&M)"_s);
    mnuSmallWindowVisible = mnuSmallWindow1->addAction(u"表示する(&S)"_s);
    mnuBigIcon = mnuSmallWindow1->addAction(u"拡大する(&E)"_s);
    mnuIconPosFix = mnuSmallWindow1->addAction(u"位置を固定する(&F)"_s);
    for (QAction *action : {mnuSmallWindowVisible, mnuBigIcon, mnuIconPosFix})
        action->setCheckable(true);
    connect(mnuSmallWindowVisible, &QAction::triggered, this,
            &TfrmMain::btnPopupMenuEventIconVisibleClick);
    connect(mnuBigIcon, &QAction::triggered, this, &TfrmMain::btnPopupMenuEventIconSizeClick);
    connect(mnuIconPosFix, &QAction::triggered, this, &TfrmMain::mnuIconPosFixClick);
}

// The check marks say what the mini window is now.
void TfrmMain::pmTaskTrayPopup()
{
    const TSettings &s = m_data.settings();
    const TfrmIcon *mini = m_mini.data();
    mnuSmallWindowVisible->setChecked(mini && mini->isVisible());
    mnuBigIcon->setChecked(mini ? mini->isBig() : s.miniWindowBigIcon);
    mnuIconPosFix->setChecked(s.miniWindowPosFix);
}

void TfrmMain::btnPopupMenuEventIconVisibleClick()
{
    TfrmIcon *mini = m_mini.data();
    if (!mini)
        return;
    const bool show = !mini->isVisible();
    mini->setVisible(show);
    m_data.settings().miniWindowVisible = show;
    m_data.scheduleSave();
}

void TfrmMain::btnPopupMenuEventIconSizeClick()
{
    TfrmIcon *mini = m_mini.data();
    if (!mini)
        return;
    const bool big = !mini->isBig();
    mini->setBig(big);
    m_data.settings().miniWindowBigIcon = big;
    m_data.scheduleSave();
}

void TfrmMain::mnuIconPosFixClick()
{
    TSettings &s = m_data.settings();
    s.miniWindowPosFix = !s.miniWindowPosFix;
    m_data.scheduleSave();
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

} // namespace hanapot
