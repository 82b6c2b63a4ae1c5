// The program from the command line to the end of the main loop.
#pragma once

struct ProgramOutcome {
    int status;  // the process exit status
    // The game thread did not finish after a quit request. Nothing was shut
    // down and it may still be using the log and shared state: the caller must
    // end the process without running exit handlers.
    bool gameThreadAbandoned;
};

ProgramOutcome RunProgram(int argc, char** argv);

// The banner logged at start: version, build, warranty, netplay protocol.
void LogBanner(void);
