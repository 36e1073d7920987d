// The options dialog, opened from the tray menu, the tabs and the popup menu; the About box, the
// help page and the support links of the tray menu.
#include "conductor.h"
#include "core/appdata.h"
#include "core/hotkey.h"
#include "core/optionrules.h"
#include "core/usermessages.h"
#include "core/windowrules.h"
#include "platform/desktopservices.h"
#include "platform/globalhotkeys.h"
#include "widgets/monitors.h"
#include "windows/aboutbox.h"
#include "windows/aboutrules.h"
#include "windows/buildinfo.h"
#include "windows/mainwindow.h"
#include "windows/miniwindow.h"
#include "windows/optiondialog.h"

#include <QCoreApplication>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

void Conductor::mnuOptionClick()
{
    if (optionsDialogShowing())
        return;
    openOptions(OptionsPlacement::LikeMainWindow, false, {});
}

void Conductor::sbOption1Click()
{
    openOptions(OptionsPlacement::LikeMainWindow, false, {});
}

void Conductor::mnuPopupMenuEditClick()
{
    if (optionsDialogShowing())
        return;
    openOptions(OptionsPlacement::LikeMainWindow, true, {});
}

void Conductor::btnPopupMenuEventGenreEditClick(const QPoint &popupPoint)
{
    if (optionsDialogShowing())
        return;
    openOptions(OptionsPlacement::AtPoint, true, popupPoint);
}

OptionEffects Conductor::optionEffects()
{
    OptionEffects effects;
    effects.setStayOnTop = [this](bool on) { setStayOnTop(on); };
    effects.setMiniWindowBig = [this](bool big) { m_mini->setBig(big); };
    effects.setTranslucency = [this](bool mainWindow, bool miniWindow, int alpha) {
        const qreal opacity = alpha / 255.0;
        m_main->setWindowOpacity(mainWindow ? opacity : 1.0);
        m_mini->setWindowOpacity(miniWindow ? opacity : 1.0);
    };
    effects.setAutoCloseDelay = [this](int milliseconds) {
        m_main->PerfectAutoHideTimer2.setInterval(milliseconds);
    };
    effects.registerHotKey = [this](TShortCut key) {
        // Without global keys on this desktop there is nothing to grab, and nothing failed.
        return !m_hotKeys || m_hotKeys->registerHotKey(FHotKeyId, ShortCutToHotKey(key));
    };
    return effects;
}

void Conductor::applyOutsideSettings(const TSettings &before)
{
    const TSettings &s = m_data->settings();
    const OptionEffects effects = optionEffects();
    // A shorter history is cut at once, as OK cuts it (nobody is asked: the user made the change
    // in the file).
    TItemList &history = m_data->history();
    if (const int drop = options::historyLinesToDrop(history.count(), s.historyMaxItem); drop > 0) {
        for (int i = 0; i < drop; ++i)
            history.removeItem(history.count() - 1);
        m_data->scheduleSave();
    }
    if (s.windowStayOnTop != before.windowStayOnTop && !FHoldOpen)
        effects.setStayOnTop(s.windowStayOnTop);
    if (s.miniWindowVisible && s.miniWindowBigIcon != before.miniWindowBigIcon)
        effects.setMiniWindowBig(s.miniWindowBigIcon);
    if (s.miniWindowVisible != before.miniWindowVisible && !FHoldOpen)
        m_mini->setVisible(s.miniWindowVisible);
    effects.setTranslucency(s.windowAlphaBlend && s.windowAlphaBlendMain,
                            s.windowAlphaBlend && s.windowAlphaBlendMini,
                            windowAlpha(s.windowAlphaBlendValue));
    effects.setAutoCloseDelay(s.miniWindowFormHide);
    if (s.hotKey != before.hotKey && !effects.registerHotKey(s.hotKey) && s.hotKey != 0) {
        // As with OK, the key that worked until now stays the option.
        qWarning("Hanapot: the hot key set in the settings file is not available");
        m_data->settings().hotKey = before.hotKey;
        if (before.hotKey != 0)
            effects.registerHotKey(before.hotKey);
    }
    // The colours of the lists.
    m_main->update();
    m_mini->update();
}

void Conductor::openOptions(OptionsPlacement placement, bool popupPage, const QPoint &popupPoint)
{
    TfrmMain &main = *m_main;
    TfrmIcon &mini = *m_mini;
    // Step 2: what was shown comes back afterwards; the windows step aside meanwhile.
    const bool mainWasVisible = main.isVisible();
    const bool miniWasVisible = mini.isVisible();
    FHoldOpen = true;
    mini.hide();
    main.hide();

    // Step 3.
    TfrmOption dialog(*m_data, m_messages, optionEffects(), FOptionPageIndex, &main);
    dialog.setWindowLayer(m_platform.windowLayer);
    dialog.setAutostart(m_autostart, QCoreApplication::applicationFilePath());
    dialog.setDesktopShortcut(m_desktopShortcut);
    connect(&dialog, &TfrmOption::versionRequested, this,
            [this, &dialog] { openAboutBoxOver(dialog); });
    m_frmOption = &dialog;
    // The dialog is taken to get a frame like the main window's; a window is moved by its
    // frame's corner. All of it goes on the monitor: on a small one the pages scroll above the
    // buttons.
    const QMargins frame = main.frameMargins();
    const QRect area = placement == OptionsPlacement::AtPoint ? workAreaNearest(popupPoint)
                       : mainWasVisible ? workAreaNearest(main.geometry().center())
                                        : workAreaOf(main);
    if (area.isValid())
        dialog.fitWithin(area.size().shrunkBy(frame));
    const QSize framed = dialog.size().grownBy(frame);
    QPoint at;
    if (placement == OptionsPlacement::AtPoint)
        at = popupPoint;
    else if (mainWasVisible) // where the main window's frame is
        at = main.geometry().topLeft() - QPoint(frame.left(), frame.top());
    else
        at = area.center() - QPoint(dialog.width() / 2, dialog.height() / 2);
    if (area.isValid())
        at = fitWhollyOnMonitor(QRect(at, framed), area).topLeft();
    dialog.move(at);

    // Step 4.
    const bool onTop = m_data->settings().windowStayOnTop;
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
    if (m_data->settings().windowStayOnTop)
        setStayOnTop(true);
    // Step 8.
    if (FOptionsAccepted) {
        FOptionsAccepted = false;
        mini.setVisible(m_data->settings().miniWindowVisible);
        // OK sized the window while it was hidden; a window can come back with the size it
        // was last shown with, so it takes its size again now that it shows.
        if (mini.isVisible())
            mini.resize(mini.isBig() ? TfrmIcon::BigSize : TfrmIcon::SmallSize);
    } else {
        mini.setVisible(miniWasVisible);
    }
    if (mainWasVisible)
        main.show();
}

void Conductor::mnuVersionClick()
{
    if (aboutBoxShowing())
        return;
    TfrmVersion box(m_desktop, m_main.get());
    box.setWindowLayer(m_platform.windowLayer);
    m_frmVersion = &box;
    // The box's size is fixed by its contents; runDialog places it below the caption, holds the
    // main window open and steps the windows down from staying on top while it is open.
    runDialog(box);
}

void Conductor::openAboutBoxOver(QWidget &dialog)
{
    TfrmVersion box(m_desktop, &dialog);
    box.setWindowLayer(m_platform.windowLayer);
    m_frmVersion = &box;
    box.adjustSize();
    if (dialog.isVisible()) {
        // The box is not framed yet: it is taken to get the dialog's frame, and the frames are
        // what is centred and kept on the monitor.
        const QRect outer = dialog.frameGeometry();
        const QRect inner = dialog.geometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                             outer.right() - inner.right(), outer.bottom() - inner.bottom());
        // A window is moved by its frame's corner.
        const QSize framed = box.size().grownBy(frame);
        const QRect area = workAreaOf(dialog);
        box.move(
            fitWhollyOnMonitor(QRect(centredOver(outer, framed, area), framed), area).topLeft());
    } else {
        const QRect monitor = monitorOf(dialog);
        box.move(monitor.center() - QPoint(box.width() / 2, box.height() / 2));
    }
    box.exec();
}

void Conductor::mnuHelpClick()
{
    const QString page = findHelpPage(
        helpPageCandidates(m_data->paths().AppDir, QCoreApplication::applicationDirPath()));
    if (!page.isEmpty()) {
        if (m_desktop)
            m_desktop->openUrl(QUrl::fromLocalFile(page));
        return;
    }
    FHoldOpen = true;
    m_messages.warning(u"ヘルプファイルが見つかりません。"_s);
    FHoldOpen = false;
}

void Conductor::mnuHomePageClick()
{
    if (m_desktop)
        m_desktop->openUrl(QUrl(QString::fromUtf16(buildinfo::HomePage)));
}

void Conductor::mnuMailClick()
{
    if (m_desktop)
        m_desktop->openUrl(QUrl(u"mailto:"_s + QString::fromUtf16(buildinfo::Mail)));
}

} // namespace hanapot
