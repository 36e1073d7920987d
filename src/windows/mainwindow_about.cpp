// The About box, the help page and the support links of the tray menu.
#include "aboutbox.h"
#include "aboutrules.h"
#include "core/appdata.h"
#include "core/usermessages.h"
#include "core/windowrules.h"
#include "mainwindow.h"
#include "platform/desktopservices.h"
#include "widgets/monitors.h"
#include "windows/buildinfo.h"

#include <QCoreApplication>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

void TfrmMain::mnuVersionClick()
{
    if (aboutBoxShowing())
        return;
    TfrmVersion box(m_desktop, this);
    box.setWindowLayer(m_layer);
    m_frmVersion = &box;
    // The box's size is fixed by its contents; runDialog places it below the caption, holds the
    // main window open and steps the windows down from staying on top while it is open.
    runDialog(box);
}

void TfrmMain::openAboutBoxOver(QWidget &dialog)
{
    TfrmVersion box(m_desktop, &dialog);
    box.setWindowLayer(m_layer);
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
        box.move(centredOver(outer, box.size().grownBy(frame), monitorOf(dialog)));
    } else {
        const QRect monitor = monitorOf(dialog);
        box.move(monitor.center() - QPoint(box.width() / 2, box.height() / 2));
    }
    box.exec();
}

void TfrmMain::mnuHelpClick()
{
    const QString page = findHelpPage(
        helpPageCandidates(m_data.paths().AppDir, QCoreApplication::applicationDirPath()));
    if (!page.isEmpty()) {
        if (m_desktop)
            m_desktop->openUrl(QUrl::fromLocalFile(page));
        return;
    }
    FHoldOpen = true;
    m_messages.warning(u"ヘルプファイルが見つかりません。"_s);
    FHoldOpen = false;
}

void TfrmMain::mnuHomePageClick()
{
    if (m_desktop)
        m_desktop->openUrl(QUrl(QString::fromUtf16(buildinfo::HomePage)));
}

void TfrmMain::mnuMailClick()
{
    if (m_desktop)
        m_desktop->openUrl(QUrl(u"mailto:"_s + QString::fromUtf16(buildinfo::Mail)));
}

} // namespace hanapot
