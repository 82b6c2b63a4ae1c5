// A small interactive command interpreter for exploring the virtual file
// system: reads command lines, runs them on a repository relative to a
// working directory, prints results and errors.
#pragma once

#include <cstdio>

struct qio_Repository;
struct qio_DirHandle;

struct qio_ShellState {
    bool exit;
    FILE* in;
    FILE* out;
    FILE* err;
    qio_DirHandle* cwd;
};

// Runs on g_repository until "exit" or the end of the input.
void qio_debugShell(FILE* in, FILE* out, FILE* err);
// The same on any repository.
void qio_debugShellOn(qio_Repository* repository, FILE* in, FILE* out, FILE* err);
