#include "startup.h"

#include "conductor.h"
#include "windows/miniwindow.h"

#include <QApplication>
#include <QThread>

namespace hanapot {

TfrmCreate::TfrmCreate(Conductor &program, bool startMinimized, bool showMiniWindow,
                       QObject *parent)
    : QObject(parent), FStartMinimized(startMinimized), FShowMiniWindow(showMiniWindow),
      m_program(program)
{
    Timer.setSingleShot(true);
    Timer.setInterval(50);
    connect(&Timer, &QTimer::timeout, this, &TfrmCreate::TimerTimer);
    Timer.start();
}

void TfrmCreate::TimerTimer()
{
    Timer.stop();
    if (FShowMiniWindow)
        m_program.miniWindow().show();
    if (!FStartMinimized)
        m_program.mnuHanapotOpenClick();
    Q_EMIT startupFinished();
}

PendingCommands::PendingCommands(int mainLoopLevel, QObject *parent)
    : QObject(parent), m_mainLoopLevel(mainLoopLevel)
{
    // Nothing announces that a box has closed; while commands wait they look again often enough
    // for a person not to notice.
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, &PendingCommands::dispatch);
}

void PendingCommands::enqueue(const QString &command, Wait wait)
{
    m_waiting.append({command, wait});
    // Never at once: the sender is answered first, and the command runs from the event loop.
    if (!m_poll.isActive())
        m_poll.start(0);
}

void PendingCommands::markStarted()
{
    m_started = true;
    if (!m_waiting.isEmpty())
        m_poll.start(0);
}

bool PendingCommands::canRunNow(Wait wait) const
{
    if (wait == Wait::UntilStarted)
        return m_started;
    return m_started && QThread::currentThread()->loopLevel() <= m_mainLoopLevel &&
           !QApplication::activeModalWidget();
}

bool PendingCommands::dispatch()
{
    // A command may run an event loop of its own (the popup menu) in which this runs again, so
    // the list is looked at afresh after each one.
    for (qsizetype i = 0; i < m_waiting.size();) {
        if (!canRunNow(m_waiting.at(i).wait)) {
            ++i;
            continue;
        }
        const QString command = m_waiting.takeAt(i).command;
        Q_EMIT commandReady(command);
        i = 0;
    }
    if (m_waiting.isEmpty() || !m_started) {
        // Before start-up has finished, markStarted looks again.
        m_poll.stop();
        return m_waiting.isEmpty();
    }
    m_poll.start(50);
    return false;
}

QStringList PendingCommands::waiting() const
{
    QStringList commands;
    for (const Waiting &w : m_waiting)
        commands.append(w.command);
    return commands;
}

} // namespace hanapot
