// A check of the mounted content for the program tests: with the environment
// variable VRN_CHECK_CONTENT set, start-up loads the content's resource
// indexes right after mounting, reports what it found on the log and exits
// (status 0 when the indexes and the game string table loaded, else 1).
#pragma once

void RunContentCheckIfAsked(void);
