# The built program: usage, bad options and a whole headless run.
set(VRN_EXPECT_RUN ${CMAKE_CURRENT_LIST_DIR}/scripts/expect_run.cmake)

function(vrn_program_test name args status)
  add_test(NAME program.${name}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vantorix> "-DARGS=${args}" -DSTATUS=${status} ${ARGN}
            -P ${VRN_EXPECT_RUN}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(program.${name} PROPERTIES ENVIRONMENT "${VRN_TEST_ENV}")
endfunction()

vrn_program_test(version_only "-v" 0 "-DSTDOUT_REGEX=^0\\.8\\.5 Brimhold\n$" "-DSTDERR_REGEX=^$")
vrn_program_test(help "-h" 0
  "-DSTDOUT_REGEX=\nOptions:\n  -r, --res=WIDTHxHEIGHT .*\n  --hyperspacecolor : [^\n]*\n$"
  "-DSTDERR_REGEX=^Vantorix v0\\.8\\.5 Brimhold"
  "-DSTDOUT_NOT_REGEX=Options:.*Options:" "-DSTDERR_NOT_REGEX=Options:")
vrn_program_test(question_mark "-?" 0 "-DSTDOUT_REGEX=\nOptions:\n")
vrn_program_test(bad_option "-Z" 1
  "-DSTDERR_REGEX=\nInvalid option or its argument\nRun with -h to see the allowed arguments\\.\n$"
  "-DSTDERR_NOT_REGEX=Invalid option.*Invalid option|Run with -h.*Run with -h")
vrn_program_test(bad_value "-M 5x" 1
  "-DSTDERR_REGEX=Error: Junk characters in argument 'music volume'\\.\nRun with -h")
# The runs that quit at the menu fail when the program hangs before it,
# however cleanly it ends on the signal; one that ends first keeps its
# status.
set(VRN_NO_MENU ${CMAKE_CURRENT_LIST_DIR}/scripts/no_menu_program.sh)
add_test(NAME program.quit_at_menu_fails_a_program_that_shows_no_menu
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=sh "-DARGS=${VRN_NO_MENU} hang" -DSTATUS=124 -DQUIT_AT_MENU=1 -DMENU_LIMIT=2
          "-DSTDERR_REGEX=quit_at_menu: the program showed no main menu within 2 s"
          -P ${VRN_EXPECT_RUN})
add_test(NAME program.quit_at_menu_keeps_the_status_of_a_program_that_ends_first
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=sh "-DARGS=${VRN_NO_MENU} exit 3" -DSTATUS=3 -DQUIT_AT_MENU=1 -DMENU_LIMIT=2
          "-DSTDERR_NOT_REGEX=showed no main menu"
          -P ${VRN_EXPECT_RUN})
vrn_program_test(headless_run "--sound none --safe" 0 -DQUIT_AT_MENU=1)
vrn_program_test(headless_run_with_options "-w -k --addon one --addon two --netdelay 3" 0 -DQUIT_AT_MENU=1)
set(VRN_LOG_FILE ${CMAKE_CURRENT_BINARY_DIR}/program_logfile.log)
vrn_program_test(logfile "--safe --logfile ${VRN_LOG_FILE}" 0 -DQUIT_AT_MENU=1 -DFILE=${VRN_LOG_FILE}
  "-DFILE_REGEX=argv\\[0\\] = \\[[^]]*vantorix\\]
argv\\[1\\] = \\[--safe\\]")
vrn_program_test(logfile_unwritable "-l ${CMAKE_CURRENT_BINARY_DIR}/no/such/dir/x.log" 1
  "-DSTDOUT_REGEX=^Error 2 calling freopen\\(\\) on stderr
$")
# Option values a person may get wrong: each says what is wrong and how to
# put it right.
vrn_program_test(netdelay_negative "--netdelay=-1" 1
  "-DSTDERR_REGEX=Network input delay can not be negative: it is a number of frames from 0 to 35\\.\nRun with -h")
vrn_program_test(gamma_out_of_range "--gamma=9" 1
  "-DSTDERR_REGEX=Error: Gamma correction has to be between 0\\.4 and 2\\.5 \\(1\\.0 changes nothing\\)\\.\nRun with -h")
vrn_program_test(missing_content_given "--safe --contentdir /nonexistent/vrn-content" 1
  "-DSTDERR_REGEX=Fatal error: Could not find content\\.\nNo file 'version' in '/nonexistent/vrn-content'\\.\nCheck the directory given with --contentdir \\(-n\\)\\."
  "-DSTDERR_NOT_REGEX=Could not find content.*Could not find content")
# Without --contentdir, from a directory holding no content.
add_test(NAME program.missing_content_default
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vantorix> -DARGS=--safe -DSTATUS=1
          "-DSTDERR_REGEX=Fatal error: Could not find content\\.\nNo file 'version' in '\\./content/', '/[^']*/content/', 'content'\\.\nUse --contentdir DIR \\(or -n DIR\\) to say where the content directory is\\."
          -P ${VRN_EXPECT_RUN}
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(program.missing_content_default PROPERTIES ENVIRONMENT "${VRN_TEST_ENV}")
vrn_program_test(unknown_renderer "--safe --sound none --renderer bogus" 0 -DQUIT_AT_MENU=1
  "-DSTDERR_REGEX=Warning: Render driver \"bogus\" not available, using system default \\(--renderer takes one of: [a-z0-9_]+")
