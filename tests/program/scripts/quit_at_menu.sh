#!/bin/sh
# quit_at_menu.sh SIGNAL LIMIT WATCHED PROGRAM [ARGS...]
#
# Runs PROGRAM and, once its log shows the main menu, sends it SIGNAL, as
# when a person closes the window there. The log is read from the file
# WATCHED, or from the program's standard error when WATCHED is "-" (which
# passes through all the same). A program that ends first is not sent it,
# and its status is this script's. One still running without the menu
# after LIMIT seconds is sent the signal then, and the script fails (124)
# with a line that says so, whatever status the program ends with.
signal=$1 limit=$2 watched=$3
shift 3
err=$(mktemp) || exit 2
# A command put in the background here would start with SIGINT ignored.
env --default-signal=INT,QUIT "$@" 2>"$err" &
pid=$!
[ "$watched" = - ] && watched=$err
polls=0
while kill -0 "$pid" 2>/dev/null && ! grep -q "Entering the main menu" "$watched" 2>/dev/null &&
    [ "$polls" -lt $((limit * 10)) ]; do
    sleep 0.1
    polls=$((polls + 1))
done
menu=0
grep -q "Entering the main menu" "$watched" 2>/dev/null && menu=1
running=0
kill -0 "$pid" 2>/dev/null && running=1
kill -s "$signal" "$pid" 2>/dev/null
wait "$pid"
status=$?
cat "$err" >&2
rm -f "$err"
if [ "$running" -eq 1 ] && [ "$menu" -eq 0 ]; then
    echo "quit_at_menu: the program showed no main menu within $limit s (it was sent SIG$signal then and ended with status $status)" >&2
    exit 124
fi
exit "$status"
