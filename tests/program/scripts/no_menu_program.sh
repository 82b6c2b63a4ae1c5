#!/bin/sh
# no_menu_program.sh hang | exit N
#
# A stand-in for a program that never reaches its main menu: "hang" runs
# until it is sent SIGINT and then ends cleanly, as a game stuck before its
# menu would on a closed window; "exit N" ends at once with status N.
case $1 in
hang)
    trap 'exit 0' INT
    while :; do sleep 0.1; done
    ;;
exit) exit "$2" ;;
*) exit 2 ;;
esac
