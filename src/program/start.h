#pragma once

namespace hanapot {

// The whole program: the command line, then (unless it was a command for the running copy) the
// start, the event loop and the end. Returns the exit code.
int runProgram(int argc, char *argv[]);

} // namespace hanapot
