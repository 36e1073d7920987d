#pragma once

#include <optional>

namespace hanapot {

// The name the one running copy is found by.
inline constexpr auto InstanceName = "HanapotMutex";

// How an invocation ends.
enum ExitCode : int {
    Done = 0,
    NotRunning = 1,   // --quit or --popup, and no copy holds the lock
    NotAnswering = 2, // a copy holds the lock and has the command, but does not answer (busy)
    // The lock could not be taken, or the running copy refused the command or could not be handed
    // it: the command is not carried out.
    Failed = 3,
};

// The command line: --help, and the commands for a running copy. These need no display. Returns
// the exit code when the invocation is finished here, or nothing when the program is to start
// (`showWindow` then says whether --show asked for the main window).
std::optional<int> handleCommandLine(int argc, char *argv[], bool &showWindow);

} // namespace hanapot
