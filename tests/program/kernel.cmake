# The game thread on the generated default content: the kernel loads, the
# game's Lua state runs the initialisation scripts, the main menu comes up,
# and the program ends with status 0 when asked to quit there.
add_test(NAME program.kernel_loads
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vantorix>
          "-DARGS=--safe --sound none --contentdir ${CMAKE_BINARY_DIR}/content --configdir ${CMAKE_CURRENT_BINARY_DIR}/kernel_config"
          -DSTATUS=0 -DQUIT_AT_MENU=1
          "-DSTDERR_REGEX=We've loaded the Kernel.*Lua: game start properties set.*Set Seed Type: .*Entering the main menu"
          "-DSTDERR_NOT_REGEX=Addon '[^']*' not found|blocking on"
          -P ${CMAKE_CURRENT_LIST_DIR}/scripts/expect_run.cmake)
set_tests_properties(program.kernel_loads PROPERTIES ENVIRONMENT "${VRN_TEST_ENV}")

# An addon pack named with --addon that is not there is missed aloud, once;
# the packs the kernel only looks for are not.
add_test(NAME program.named_addon_missing
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vantorix>
          "-DARGS=--safe --sound none --addon nosuch --contentdir ${CMAKE_BINARY_DIR}/content --configdir ${CMAKE_CURRENT_BINARY_DIR}/addon_config"
          -DSTATUS=0 -DQUIT_AT_MENU=1
          "-DSTDERR_REGEX=Warning: Addon 'nosuch' not found"
          "-DSTDERR_NOT_REGEX=not found.*not found"
          -P ${CMAKE_CURRENT_LIST_DIR}/scripts/expect_run.cmake)
set_tests_properties(program.named_addon_missing PROPERTIES ENVIRONMENT "${VRN_TEST_ENV}")
