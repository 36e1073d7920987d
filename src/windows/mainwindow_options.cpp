// The options dialog, opened from the tray menu, the tabs and the popup menu.
#include "mainwindow.h"

namespace hanapot {

void TfrmMain::mnuOptionClick() {}

void TfrmMain::sbOption1Click() {}

void TfrmMain::mnuPopupMenuEditClick() {}

void TfrmMain::btnPopupMenuEventGenreEditClick(const QPoint &popupPoint)
{
    Q_UNUSED(popupPoint);
}

} // namespace hanapot
