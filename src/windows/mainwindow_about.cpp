// The About box, the help page and the support links of the tray menu.
#include "mainwindow.h"

namespace hanapot {

void TfrmMain::mnuVersionClick() {}

void TfrmMain::mnuHelpClick() {}

void TfrmMain::mnuHomePageClick() {}

void TfrmMain::mnuMailClick() {}

void TfrmMain::openAboutBoxOver(QWidget &dialog)
{
    Q_UNUSED(dialog);
}

} // namespace hanapot
