// The options dialog, opened from the tray menu, the tabs and the popup menu.
#include "core/appdata.h"
#include "core/hotkey.h"
#include "core/windowrules.h"
#include "mainwindow.h"
#include "platform/globalhotkeys.h"
#include "widgets/monitors.h"
#include "windows/miniwindow.h"
#include "windows/optiondialog.h"

#include <QCoreApplication>

namespace hanapot {
void TfrmMain::mnuOptionClick()
{
    if (optionsDialogShowing())
        return;
    openOptions(OptionsPlacement::LikeMainWindow, false, {});
}

void TfrmMain::sbOption1Click()
{
    openOptions(OptionsPlacement::LikeMainWindow, false, {});
}

void TfrmMain::mnuPopupMenuEditClick()
{
    if (optionsDialogShowing())
        return;
    openOptions(OptionsPlacement::LikeMainWindow, true, {});
}

void TfrmMain::btnPopupMenuEventGenreEditClick(const QPoint &popupPoint)
{
    if (optionsDialogShowing())
        return;
    openOptions(OptionsPlacement::AtPoint, true, popupPoint);
}

OptionEffects TfrmMain::optionEffects()
{
    OptionEffects effects;
    effects.setStayOnTop = [this](bool on) { setStayOnTop(on); };
    effects.setMiniWindowBig = [this](bool big) {
        if (TfrmIcon *mini = m_mini.data())
            mini->setBig(big);
    };
    effects.setTranslucency = [this](bool mainWindow, bool miniWindow, int alpha) {
        const qreal opacity = alpha / 255.0;
        setWindowOpacity(mainWindow ? opacity : 1.0);
        if (TfrmIcon *mini = m_mini.data())
            mini->setWindowOpacity(miniWindow ? opacity : 1.0);
    };
    effects.setAutoCloseDelay = [this](int milliseconds) {
        PerfectAutoHideTimer2.setInterval(milliseconds);
    };
    effects.registerHotKey = [this](TShortCut key) {
        // Without global keys on this desktop there is nothing to grab, and nothing failed.
        return !m_hotKeys || m_hotKeys->registerHotKey(FHotKeyId, ShortCutToHotKey(key));
    };
    return effects;
}

void TfrmMain::openOptions(OptionsPlacement placement, bool popupPage, const QPoint &popupPoint)
{
    // Step 2: what was shown comes back afterwards; the windows step aside meanwhile.
    TfrmIcon *mini = m_mini.data();
    const bool mainWasVisible = isVisible();
    const bool miniWasVisible = mini && mini->isVisible();
    FHoldOpen = true;
    if (mini)
        mini->hide();
    hide();

    // Step 3.
    TfrmOption dialog(m_data, m_messages, optionEffects(), FOptionPageIndex, this);
    dialog.setWindowLayer(m_layer);
    dialog.setAutostart(m_autostart, QCoreApplication::applicationFilePath());
    connect(&dialog, &TfrmOption::versionRequested, this,
            [this, &dialog] { openAboutBoxOver(dialog); });
    m_frmOption = &dialog;
    if (placement == OptionsPlacement::AtPoint) {
        const QRect monitor = monitorNearest(popupPoint);
        const QSize size = dialog.size().grownBy(frameMargins());
        dialog.move(monitor.isValid() ? fitToMonitor(QRect(popupPoint, size), monitor)
                                      : popupPoint);
    } else if (mainWasVisible) {
        // The dialog's frame goes where the main window's frame is, kept on that monitor; the
        // dialog is taken to get a frame like the main window's.
        const QMargins frame = frameMargins();
        const QPoint mainFrame = geometry().topLeft() - QPoint(frame.left(), frame.top());
        const QRect monitor = monitorNearest(geometry().center());
        const QRect dialogFrame(mainFrame, dialog.size().grownBy(frame));
        const QPoint at = monitor.isValid() ? fitToMonitor(dialogFrame, monitor) : mainFrame;
        dialog.move(at);
    } else {
        const QRect monitor = monitorOf(*this);
        if (monitor.isValid())
            dialog.move(monitor.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }

    // Step 4.
    const bool onTop = m_data.settings().windowStayOnTop;
    if (onTop)
        setStayOnTop(false);
    // Step 5.
    if (popupPage)
        dialog.showPage(TfrmOption::PopupMenu);
    // Step 6.
    if (dialog.exec() == QDialog::Accepted)
        FOptionsAccepted = true;
    FOptionPageIndex = dialog.pageIndex();
    m_frmOption = nullptr;

    // Step 7.
    FHoldOpen = false;
    if (m_data.settings().windowStayOnTop)
        setStayOnTop(true);
    // Step 8.
    if (mini) {
        if (FOptionsAccepted) {
            FOptionsAccepted = false;
            mini->setVisible(m_data.settings().miniWindowVisible);
            // OK sized the window while it was hidden; a window can come back with the size it
            // was last shown with, so it takes its size again now that it shows.
            if (mini->isVisible())
                mini->resize(mini->isBig() ? TfrmIcon::BigSize : TfrmIcon::SmallSize);
        } else {
            mini->setVisible(miniWasVisible);
        }
    } else {
        FOptionsAccepted = false;
    }
    if (mainWasVisible)
        show();
}

} // namespace hanapot
