// The hot key and the popup menu it opens at the pointer.
#include "mainwindow.h"

namespace hanapot {

void TfrmMain::WMHotKey(int id)
{
    Q_UNUSED(id);
}

void TfrmMain::popupCommand() {}

bool TfrmMain::openPopupMenu(PopupOpener opener, const QPoint &at)
{
    Q_UNUSED(opener);
    Q_UNUSED(at);
    return false;
}

} // namespace hanapot
