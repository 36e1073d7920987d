#pragma once

#include <QObject>
#include <QTimer>

namespace hanapot {

class TfrmMain;

// The start-up object: once the event loop runs and every window exists, it shows the windows
// the user wants to see at start (none when the program starts in the tray).
class TfrmCreate final : public QObject {
    Q_OBJECT
public:
    TfrmCreate(TfrmMain &main, bool startMinimized, bool showMiniWindow, QObject *parent = nullptr);

    bool FStartMinimized;
    bool FShowMiniWindow;
    QTimer Timer;

private:
    void TimerTimer();

    TfrmMain &m_main;
};

} // namespace hanapot
