# Tests that start an X server of their own (Xvfb) carry the label
# "x_server": scripts/test runs them after the others, when no test busies
# the processors, one per processor (each server chooses a display of its
# own). Read by CTest after the discovered tests of every program.
foreach(list IN ITEMS graphics_tests_TESTS media_tests_TESTS game_tests_TESTS)
  foreach(t IN LISTS ${list})
    if(t MATCHES "X11|Xvfb|RealWindow")
      set_tests_properties("${t}" PROPERTIES LABELS x_server)
    endif()
    # Walks that wait for a month of game time or fight a battle out.
    if(t MATCHES "HyperspaceOnXvfb\\.(ThroughTheNaturalPortal|ARedAlert)")
      set_tests_properties("${t}" PROPERTIES TIMEOUT 480)
    endif()
    # A star system's groups are met after a flight out of Sol, a jump and
    # their own pursuit, and a talk follows: a longer walk than most.
    if(t MATCHES "ShipGroupsOnXvfb.GroupsFly")
      set_tests_properties("${t}" PROPERTIES TIMEOUT 360)
    endif()
    # The starbase: a flight steered through two inner systems, the first
    # visit's talks and fight, then the outfit and the shipyard.
    if(t MATCHES "StarbaseOnXvfb\\.")
      set_tests_properties("${t}" PROPERTIES TIMEOUT 720)
    endif()
    # The end of the game: a talk, the final battle or the ending slides,
    # and fifteen farewells (each a spoken line of its own) before the
    # credits; or the menu's idle wait.
    if(t MATCHES "EndingOnXvfb")
      set_tests_properties("${t}" PROPERTIES TIMEOUT 540)
    endif()
    # The homeworld walks load a saved game, fly, talk and trade.
    if(t MATCHES "HomeworldOnXvfb\\.")
      set_tests_properties("${t}" PROPERTIES TIMEOUT 240)
    endif()
    # A landing steered by reading the screen, shot by shot.
    if(t MATCHES "LanderOnXvfb\\.")
      set_tests_properties("${t}" PROPERTIES TIMEOUT 360)
    endif()
    # The longest walks start first where CTest has no times of its own yet
    # (a fresh clone): run beside each other, they would otherwise end last
    # and alone. The costs are their seconds on two busy processors.
    foreach(long IN ITEMS "HyperspaceOnXvfb.ThroughTheNaturalPortal:165" "EndingOnXvfb.TheWonGame:120"
                          "StarbaseOnXvfb.:120" "HyperspaceOnXvfb.ARedAlert:85" "TwoProgramsOnXvfb.:80"
                          "EndingOnXvfbMenu.:65" "ConversationOnX11.:60" "SetupMenuOnX11.:55")
      string(REPLACE ":" ";" pair "${long}")
      list(GET pair 0 name)
      list(GET pair 1 cost)
      string(FIND "${t}" "${name}" at)
      if(at EQUAL 0)
        set_tests_properties("${t}" PROPERTIES COST ${cost})
      endif()
    endforeach()
  endforeach()
endforeach()
