# Tests that can only fail by hanging get a limit of seconds, not minutes.
# Read by CTest after the discovered tests of every program.
foreach(t IN ITEMS "Semaphore.CountsPosts" "CondVar.SignalSentBeforeTheWaitIsNotLost")
  list(FIND core_tests_TESTS "${t}" found)
  if(NOT found EQUAL -1)
    set_tests_properties("${t}" PROPERTIES TIMEOUT 10)
  endif()
endforeach()
