// The tray icon, its menu and the mini window's commands in it.
#include "conductor.h"
#include "core/appdata.h"
#include "notifications.h"
#include "widgets/appicon.h"
#include "windows/mainwindow.h"
#include "windows/miniwindow.h"

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QSystemTrayIcon>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

// Makes the tray icon with the tray picture and the program's name as its tooltip, and shows it at
// once; the caller owns it until makeTray takes it over.
std::unique_ptr<QSystemTrayIcon> showTrayIcon()
{
    auto tray = std::make_unique<QSystemTrayIcon>(trayIcon());
    tray->setToolTip(u"Hanapot"_s);
    tray->show();
    return tray;
}

void Conductor::makeTray(std::unique_ptr<QSystemTrayIcon> tray)
{
    // The menu is a child of the main window. The items appear in the order they are added here.
    pmTaskTray = new QMenu(m_main.get());
    mnuVersion = pmTaskTray->addAction(u"バージョン情報(&A)..."_s);
    connect(mnuVersion, &QAction::triggered, this, &Conductor::mnuVersionClick);
    mnuHelp = pmTaskTray->addAction(u"ヘルプ(&H)"_s);
    connect(mnuHelp, &QAction::triggered, this, &Conductor::mnuHelpClick);
    mnuSupport = pmTaskTray->addMenu(u"サポート(&U)"_s);
    mnuMail = mnuSupport->addAction(u"作者にメールを出す(&M)"_s);
    connect(mnuMail, &QAction::triggered, this, &Conductor::mnuMailClick);
    mnuHomePage = mnuSupport->addAction(u"作者のWebサイトに行く(&H)"_s);
    connect(mnuHomePage, &QAction::triggered, this, &Conductor::mnuHomePageClick);
    mnuSep5 = pmTaskTray->addSeparator();
    // The mini-window submenu goes between the two separators, so this call must come here, after
    // pmTaskTray exists.
    makeMiniWindowMenu();
    mnuPopupMenuEdit = pmTaskTray->addAction(u"ポップアップメニュー編集(&P)..."_s);
    connect(mnuPopupMenuEdit, &QAction::triggered, this, &Conductor::mnuPopupMenuEditClick);
    mnuOption = pmTaskTray->addAction(u"設定(&S)..."_s);
    connect(mnuOption, &QAction::triggered, this, &Conductor::mnuOptionClick);
    mnuSep11 = pmTaskTray->addSeparator();
    mnuHanapotOpen = pmTaskTray->addAction(u"メインウィンドウを表示(&O)"_s);
    pmTaskTray->setDefaultAction(mnuHanapotOpen);
    connect(mnuHanapotOpen, &QAction::triggered, this, &Conductor::mnuHanapotOpenClick);
    mnuHanapotQuit = pmTaskTray->addAction(u"終了(&X)"_s);
    connect(mnuHanapotQuit, &QAction::triggered, this, &Conductor::sbQuit1Click);
    // The check marks of the mini-window items are set again each time, just before the menu
    // opens.
    connect(pmTaskTray, &QMenu::aboutToShow, this, &Conductor::pmTaskTrayPopup);

    // When no icon is handed in, one is made and shown here, so the program always ends up with a
    // tray icon.
    if (!tray)
        tray = showTrayIcon();
    // Ownership passes from the unique_ptr to the conductor as the icon's Qt parent, so the icon
    // is deleted together with the conductor.
    TrayIcon = tray.release();
    TrayIcon->setParent(this);
    // The notifications keep a reference to the icon. Any notifications set earlier by
    // setNotifications are replaced here.
    m_notifications = std::make_unique<TrayNotifications>(*TrayIcon);
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A plain click opens the main window and a context click opens the menu. Any
                // other activation reason is ignored.
                if (reason == QSystemTrayIcon::Trigger)
                    TrayIconClick();
                else if (reason == QSystemTrayIcon::Context)
                    TrayIconMouseUp();
            });
}

void Conductor::setNotifications(std::unique_ptr<Notifications> notifications)
{
    // Call this after makeTray: makeTray assigns m_notifications on every call and would overwrite
    // this.
    m_notifications = std::move(notifications);
}

void Conductor::makeMiniWindowMenu()
{
    mnuSmallWindow1 = pmTaskTray->addMenu(u"ミニウィンドウ(&M)"_s);
    mnuSmallWindowVisible = mnuSmallWindow1->addAction(u"表示する(&S)"_s);
    mnuBigIcon = mnuSmallWindow1->addAction(u"拡大する(&E)"_s);
    mnuIconPosFix = mnuSmallWindow1->addAction(u"位置を固定する(&F)"_s);
    for (QAction *action : {mnuSmallWindowVisible, mnuBigIcon, mnuIconPosFix})
        action->setCheckable(true);
    connect(mnuSmallWindowVisible, &QAction::triggered, this,
            &Conductor::btnPopupMenuEventIconVisibleClick);
    connect(mnuBigIcon, &QAction::triggered, this, &Conductor::btnPopupMenuEventIconSizeClick);
    connect(mnuIconPosFix, &QAction::triggered, this, &Conductor::mnuIconPosFixClick);
}

// The check marks say what the mini window is now.
void Conductor::pmTaskTrayPopup()
{
    const TSettings &s = m_data->settings();
    mnuSmallWindowVisible->setChecked(m_mini->isVisible());
    mnuBigIcon->setChecked(m_mini->isBig());
    mnuIconPosFix->setChecked(s.miniWindowPosFix);
}

void Conductor::btnPopupMenuEventIconVisibleClick()
{
    // The new state is worked out from whether the window is really visible, not from the check
    // mark. Saving it lets the next start match.
    const bool show = !m_mini->isVisible();
    m_mini->setVisible(show);
    m_data->settings().miniWindowVisible = show;
    m_data->scheduleSave();
}

void Conductor::btnPopupMenuEventIconSizeClick()
{
    const bool big = !m_mini->isBig();
    m_mini->setBig(big);
    m_data->settings().miniWindowBigIcon = big;
    m_data->scheduleSave();
}

void Conductor::mnuIconPosFixClick()
{
    // Only the setting changes here; the mini window itself is not touched.
    TSettings &s = m_data->settings();
    s.miniWindowPosFix = !s.miniWindowPosFix;
    m_data->scheduleSave();
}

void Conductor::TrayIconClick()
{
    // Does nothing while the main window is already up, or while the options or about dialog is
    // open.
    if (m_main->isVisible() || optionsDialogShowing() || aboutBoxShowing())
        return;
    m_main->showAtPointer(QCursor::pos());
    // Brings the mini window back with the main window when the setting says it should be visible
    // but it is hidden.
    if (m_data->settings().miniWindowVisible && !m_mini->isVisible())
        m_mini->show();
}

void Conductor::TrayIconMouseUp()
{
    // The same dialog guard as for the click: while either dialog is open, no menu opens.
    if (optionsDialogShowing() || aboutBoxShowing())
        return;
    execMenu(*pmTaskTray, QCursor::pos());
}

bool Conductor::optionsDialogShowing() const
{
    // Null when no options dialog exists, which counts as not showing.
    const QDialog *dialog = m_frmOption.data();
    return dialog != nullptr && dialog->isVisible();
}

bool Conductor::aboutBoxShowing() const
{
    const QDialog *box = m_frmVersion.data();
    return box != nullptr && box->isVisible();
}

} // namespace hanapot
