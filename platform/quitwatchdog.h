#pragma once
// The desktop program's last resort when a signal asks it to end. The signal is normally taken
// by the event loop, which quits as 終了 does; but while the loop is held (a page that takes the
// text view long to lay out), nothing would happen until it is free again. A watchdog thread
// gives the loop a grace time after the signal; if the loop has not taken it by then, the
// watchdog removes the private folders of page files and ends the process by the signal.

#include <chrono>

namespace varo {

/// Starts the watchdog thread, which waits for NoteQuitSignal; once per process.
void StartQuitWatchdog(std::chrono::milliseconds grace);
/// Tells the watchdog that the signal arrived. Async-signal-safe: the signal handler calls it.
void NoteQuitSignal(int signal);
/// The event loop took the signal and quits in its own way: the watchdog stands down.
void QuitSignalTaken();

}  // namespace varo
