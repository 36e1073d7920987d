// The conductor's life: making the windows, the commands from outside, quitting, and the dialog
// rule the windows run their dialogs by.
#include "conductor.h"

#include "core/appdata.h"
#include "core/outsidecommand.h"
#include "core/windowrules.h"
#include "notifications.h"
#include "widgets/monitors.h"
#include "windows/mainwindow.h"
#include "windows/miniwindow.h"

#include <QDialog>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

Conductor::Conductor(std::unique_ptr<AppData> data, UserMessages &messages,
                     ProgramPlatform platform, std::unique_ptr<QSystemTrayIcon> tray)
    : m_data(std::move(data)), m_messages(messages), m_platform(platform),
      m_desktop(platform.desktop), m_autostart(platform.autostart)
{
    m_main = std::make_unique<TfrmMain>(*m_data, m_messages, *this);
    m_main->setWindowLayer(m_platform.windowLayer);
    // The tray icon is what a start in the tray shows; its menu needs nothing of the pages.
    makeTray(std::move(tray));
    m_mini = std::make_unique<TfrmIcon>(*m_data, *this);
    m_mini->setWindowLayer(m_platform.windowLayer);
    m_paste = std::make_unique<PasteEngine>(
        m_platform.clipboard, m_platform.keyInjector, m_platform.windowSystem, m_data->settings(),
        [this](const QString &text) { m_main->AddToHistory(text); });
    m_paste->setProgramWindows(this);
    connect(m_data.get(), &AppData::settingsChangedOutside, this, &Conductor::applyOutsideSettings);
    // Files changed by other programs (an editor, a sync tool) are shown as they change.
    m_data->watchOutsideChanges();
}

Conductor::~Conductor()
{
    // The mini window goes before the main window it opens, and both before the data they show.
    m_mini.reset();
    m_main.reset();
}

void Conductor::runCommand(const QString &line)
{
    const std::optional<OutsideCommand> command = parseOutsideCommand(line);
    if (!command)
        return;
    m_activationToken = command->activationToken;
    if (command->name == u"show"_s)
        mnuHanapotOpenClick();
    else if (command->name == u"quit"_s)
        sbQuit1Click();
    else if (command->name == u"popup"_s)
        popupCommand();
    else if (command->name == u"search"_s)
        searchCommand();
    m_activationToken.clear();
}

void Conductor::mnuHanapotOpenClick()
{
    if (!m_main->isVisible())
        m_main->show();
    m_main->raise();
    m_main->activateWindow();
}

void Conductor::FormCloseQuery()
{
    m_main->FormCloseQuery();
}

void Conductor::sbQuit1Click()
{
    if (m_quitting)
        return;
    m_quitting = true;
    // A short pause first, so that a menu that asked for Quit has closed before the windows go.
    QTimer::singleShot(100, this, [this] {
        // The mini window goes first; its place is already in the settings the close query
        // writes.
        m_mini->close();
        FormCloseQuery();
        releaseHotKey();
        m_main->hide();
        Q_EMIT quitFinished();
    });
}

void Conductor::setStayOnTop(bool on)
{
    m_mini->setStayOnTop(on);
    m_main->setStayOnTop(on);
}

int Conductor::runDialog(QWidget &dialog, bool belowCaption, bool keepSize)
{
    FHoldOpen = true;
    if (!keepSize)
        dialog.adjustSize();
    TfrmMain &main = *m_main;
    // The dialog has not been framed yet: it is taken to get a frame like the main window's, and
    // its client area is placed inside that frame.
    const QMargins frame = main.frameMargins();
    const QSize size = dialog.size().grownBy(frame);
    const QRect area = workAreaOf(main);
    QRect dialogFrame;
    if (main.isVisible()) {
        // The caption's height is what the window manager's frame adds above the window.
        FCaptionHeight = frame.top();
        const QPoint frameTopLeft = main.geometry().topLeft() - QPoint(frame.left(), frame.top());
        dialogFrame = QRect(frameTopLeft + QPoint(0, belowCaption ? FCaptionHeight : 0), size);
    } else {
        // Centred on the screen: the frame has yet to be seen, the client area is centred.
        const QPoint client = area.center() - QPoint(dialog.width() / 2, dialog.height() / 2);
        dialogFrame = QRect(client - QPoint(frame.left(), frame.top()), size);
    }
    if (area.isValid()) {
        // All of the dialog is seen: one the user may resize (the AA windows, with the size they
        // were left at) is made no larger than the work area; one of a fixed size larger than it
        // keeps its title bar there.
        const QSize smallest = dialog.minimumSize().expandedTo(dialog.minimumSizeHint());
        dialogFrame = fitWhollyOnMonitor(dialogFrame, area, smallest.grownBy(frame));
    }
    dialog.setGeometry(dialogFrame.marginsRemoved(frame));
    const bool onTop = m_data->settings().windowStayOnTop;
    if (onTop)
        setStayOnTop(false);
    int result = 0;
    if (auto *modal = qobject_cast<QDialog *>(&dialog))
        result = modal->exec();
    if (onTop)
        setStayOnTop(true);
    FHoldOpen = false;
    return result;
}

void Conductor::execMenu(QMenu &menu, const QPoint &at)
{
    FHoldOpen = true;
    menu.exec(at);
    FHoldOpen = false;
}

void Conductor::copy(const QString &text, PasteEngine::History history)
{
    m_paste->copy(text, history);
}

void Conductor::autoPaste(const QString &text, PasteEngine::History history)
{
    pasteAndReport(text, history);
}

bool Conductor::mainWindowShowing() const
{
    return m_main->isVisible();
}

QSize Conductor::mainWindowFrameSize() const
{
    return m_main->frameSizeWhenShown();
}

void Conductor::showMainWindowAt(const QPoint &at)
{
    m_main->showAt(at);
}

bool Conductor::windowsKeptOnTop() const
{
    return m_mini->keptOnTop();
}

void Conductor::bringProgramToFront()
{
    // The window walk passes over the program's own windows wherever they stand; nothing has to
    // move on X11 before the focus goes back.
}

void Conductor::handFocusBack()
{
    // The palette and the search window stay up after a choice until the text is on the
    // clipboard: on Wayland the clipboard can be set only while a window of ours has the focus,
    // and the compositor gives the focus back to the user's window only once ours has closed.
    closePalette();
    closeSearchWindow();
}

} // namespace hanapot
