# Starts on broken or hostile content. A start whose colour table or main
# font is broken fails with exit status 1 and names the key and the file it
# could not load.
foreach(case IN ITEMS colortable font)
  if(case STREQUAL "colortable")
    set(file "colors/main.ct")
    set(regex "could not load the colour table 'colortable.main' \\(colors/main.ct\\)")
  else()
    set(file "fonts/kelvast")
    set(regex "could not load the content item 'font.kelvast' \\(fonts/kelvast\\)")
  endif()
  add_test(NAME program.broken_${case}_fails_start
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vantorix>
            -DCONTENT=${CMAKE_BINARY_DIR}/content -DWORK=${CMAKE_CURRENT_BINARY_DIR}/broken_${case}
            -DCHANGED_FILE=${file} -DBYTES=broken
            "-DARGS=--safe --sound none --contentdir %CONTENT% --configdir ${CMAKE_CURRENT_BINARY_DIR}/broken_${case}/config"
            -DSTATUS=1 "-DSTDERR_REGEX=${regex}"
            -P ${CMAKE_CURRENT_LIST_DIR}/scripts/expect_run_on_changed_content.cmake)
  set_tests_properties(program.broken_${case}_fails_start PROPERTIES ENVIRONMENT "${VRN_TEST_ENV}")
endforeach()

# Content scripts that catch the instruction limit's stop with pcall, or
# match a pattern that backtracks for hours, cannot hold the start: the main
# menu comes up, and SIGTERM ends the program there.
add_test(NAME program.hostile_scripts_do_not_hold_the_start
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vantorix>
          -DCONTENT=${CMAKE_BINARY_DIR}/content -DWORK=${CMAKE_CURRENT_BINARY_DIR}/hostile_scripts
          -DCHANGED_FILE=scripts/initgame/zz_hostile.lua
          "-DBYTES=while true do pcall(function() while true do end end) end\nstring.find(string.rep('a', 30000), string.rep('.-', 12) .. 'b')\n"
          "-DARGS=--safe --sound none --contentdir %CONTENT% --configdir ${CMAKE_CURRENT_BINARY_DIR}/hostile_scripts/config"
          -DSTATUS=0 -DQUIT_AT_MENU=1 -DSIGNAL=TERM
          "-DSTDERR_REGEX=script stopped: it ran more than.*Entering the main menu"
          -P ${CMAKE_CURRENT_LIST_DIR}/scripts/expect_run_on_changed_content.cmake)
set_tests_properties(program.hostile_scripts_do_not_hold_the_start PROPERTIES ENVIRONMENT "${VRN_TEST_ENV}")
