// The options dialog's start-up buttons: starting the program at login by an entry in the
// desktop's autostart folder.
#include "core/autostart.h"
#include "platform/autostartfolder.h"
#include "windows/optiondialog.h"

#include <QPushButton>

namespace hanapot {

void TfrmOption::setAutostart(platform::AutostartFolder *folder, const QString &executable)
{
    m_autostart = folder;
    m_executable = executable;
    updateStartUpButtons();
}

void TfrmOption::updateStartUpButtons()
{
    // Read from the folder every time: the user may change it by hand meanwhile.
    const bool known = m_autostart != nullptr && !m_executable.isEmpty();
    const bool registered =
        known && !autostart::findEntry(m_executable, m_autostart->path()).isEmpty();
    QPushButton *on = registered ? btnStartUpRelease : btnStartUpRegist;
    QPushButton *off = registered ? btnStartUpRegist : btnStartUpRelease;
    // The keyboard stays with the pair: the focus of the button that turns off goes to the other.
    const bool focusMoves = known && off->hasFocus();
    on->setEnabled(known);
    off->setEnabled(false);
    if (focusMoves)
        on->setFocus();
}

void TfrmOption::btnStartUpRegistClick()
{
    if (m_autostart)
        static_cast<void>(autostart::createEntry(m_executable, m_autostart->path()));
    updateStartUpButtons();
}

void TfrmOption::btnStartUpReleaseClick()
{
    if (m_autostart)
        static_cast<void>(autostart::removeEntry(m_executable, m_autostart->path()));
    updateStartUpButtons();
}

} // namespace hanapot
