/*
 * Defers the first windows until the event loop runs: a 50 ms single-shot timer fires once and
 * opens the main window through its menu handler, unless the program starts minimized.
 */
#include "startup.h"

#include "mainwindow.h"

namespace hanapot {

TfrmCreate::TfrmCreate(TfrmMain &main, bool startMinimized, bool showMiniWindow, QObject *parent)
    : QObject(parent), FStartMinimized(startMinimized), FShowMiniWindow(showMiniWindow),
      m_main(main)
{
    Timer.setSingleShot(true);
    Timer.setInterval(50);
    connect(&Timer, &QTimer::timeout, this, &TfrmCreate::TimerTimer);
    Timer.start();
}

void TfrmCreate::TimerTimer()
{
    Timer.stop();
    if (!FStartMinimized)
        m_main.mnuHanapotOpenClick();
}

} // namespace hanapot
