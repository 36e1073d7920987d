#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace hanapot {

class Conductor;

// The start-up object: once the event loop runs and every window exists, it shows the windows
// the user wants to see at start (none when the program starts in the tray).
class TfrmCreate final : public QObject {
    Q_OBJECT
public:
    TfrmCreate(Conductor &program, bool startMinimized, bool showMiniWindow,
               QObject *parent = nullptr);

    bool FStartMinimized;
    bool FShowMiniWindow;
    QTimer Timer;

Q_SIGNALS:
    // The first windows are up: the program can act on what it is asked from outside.
    void startupFinished();

private:
    void TimerTimer();

    Conductor &m_program;
};

// Commands from outside (a later invocation, a termination request) wait here until the program
// can act on them: start-up has finished and no box or dialog of ours waits for the user (none of
// its nested event loops runs, no modal window is open). Carried out inside one of those, a
// command would run in the middle of what the box interrupted (the loading of the data, a
// question), and a Quit there would save half-done work. They are carried out in the order they
// came, except that a command that only waits for the end of start-up (the popup menu, which
// has guards of its own, as the hot key has) is not held back by one that waits for a box.
class PendingCommands final : public QObject {
    Q_OBJECT
public:
    enum class Wait {
        UntilIdle,    // until start-up has finished and nothing waits for the user
        UntilStarted, // until start-up has finished only
    };

    // `mainLoopLevel` is the nesting depth of the event loop that runs when nothing waits for
    // the user: 1 under QApplication::exec.
    explicit PendingCommands(int mainLoopLevel = 1, QObject *parent = nullptr);

    void enqueue(const QString &command, Wait wait = Wait::UntilIdle);
    // Start-up has finished: commands may run from now on.
    void markStarted();

    // True when a command that waits as `wait` says may run now.
    bool canRunNow(Wait wait = Wait::UntilIdle) const;
    // Runs what waits and can run now; true when nothing is left waiting.
    bool dispatch();
    // The commands still waiting, in the order they came.
    QStringList waiting() const;

Q_SIGNALS:
    void commandReady(const QString &command);

private:
    struct Waiting {
        QString command;
        Wait wait = Wait::UntilIdle;
    };

    int m_mainLoopLevel;
    bool m_started = false;
    QList<Waiting> m_waiting;
    QTimer m_poll; // runs only while commands wait
};

} // namespace hanapot
