# Tests that start an X server of their own (Xvfb) carry the label
# "x_server": scripts/test runs them in the background, four to a processor
# (each server chooses a display of its own), while the other tests run
# beside them at a lower priority. Read by CTest after the discovered tests
# of every program.
#
# Each step of a walk is bounded in the game's frames or polls and in
# seconds of its own, and a failing step says what it awaited: CTest's limit
# only ends a walk that hangs. Four walks to a processor on a machine busy
# with other work take up to three times as long as alone (up to 160 s for
# the walks that start the program two or three times), so no walk gets
# less than six minutes; the longest get more.
foreach(list IN ITEMS graphics_tests_TESTS media_tests_TESTS game_tests_TESTS)
  foreach(t IN LISTS ${list})
    if(t MATCHES "X11|Xvfb|RealWindow")
      set_tests_properties("${t}" PROPERTIES LABELS x_server TIMEOUT 360)
    endif()
    # Walks that wait for a month of game time (fewer frames a second make
    # a longer month) or fight a battle out: up to 330 s on a busy machine.
    if(t MATCHES "HyperspaceOnXvfb\\.(ThroughTheNaturalPortal|ARedAlert)")
      set_tests_properties("${t}" PROPERTIES TIMEOUT 600)
    endif()
    # The starbase: a flight steered through two inner systems, the first
    # visit's talks and fight, then the outfit and the shipyard.
    if(t MATCHES "StarbaseOnXvfb\\.")
      set_tests_properties("${t}" PROPERTIES TIMEOUT 720)
    endif()
    # The end of the game: a talk, the final battle or the ending slides,
    # and fifteen farewells (each a spoken line of its own) before the
    # credits; or the menu's idle wait (a minute with its music on).
    if(t MATCHES "EndingOnXvfb|MusicOnXvfb\\.TheMainMenuIsHeardWhenItComesBack")
      set_tests_properties("${t}" PROPERTIES TIMEOUT 540)
    endif()
    # The longest walks start first where CTest has no times of its own yet
    # (a fresh clone): run beside each other, they would otherwise end last
    # and alone. The costs are their seconds at two walks to a processor on
    # a machine busy with other work (their order is all that counts).
    foreach(long IN ITEMS "EndingOnXvfb.TheWonGame:260" "StarbaseOnXvfb.:260"
                          "HyperspaceOnXvfb.ThroughTheNaturalPortal:250" "StarMapOnXvfb.ASeededUniverse:150"
                          "TwoProgramsOnXvfb.:140" "SavedGameOnXvfb.SaveQuitLoad:140" "SetupMenuOnX11.:130"
                          "ConversationOnX11.:125" "HomeworldOnXvfb.Kessik:125" "HyperspaceOnXvfb.ARedAlert:110"
                          "EndingOnXvfbMenu.:110" "MusicOnXvfb.TheMainMenuIsHeardWhenItComesBack:110")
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
