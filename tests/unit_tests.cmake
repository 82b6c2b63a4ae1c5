# Every test the test programs hold runs headless in the tests' environment,
# with two minutes at most; those that start no X server carry the label
# "unit": scripts/test runs them a suite to a process rather than through
# CTest (the walks on X servers are labelled "x_server" after this). Read by CTest after the
# discovered tests of every program and the environment.
foreach(list IN ITEMS core_tests_TESTS graphics_tests_TESTS media_tests_TESTS net_tests_TESTS game_tests_TESTS
                    tools_tests_TESTS)
  if(${list})
    set_tests_properties(${${list}} PROPERTIES ENVIRONMENT "${VRN_TEST_ENV}" TIMEOUT 120)
    set(unit ${${list}})
    list(FILTER unit EXCLUDE REGEX "X11|Xvfb|RealWindow")
    if(unit)
      set_tests_properties(${unit} PROPERTIES LABELS unit)
    endif()
  endif()
endforeach()
