# The program on the generated default content: the content directory and
# its package mount and the resource indexes load (VRN_CHECK_CONTENT makes
# start-up report that and exit).
set(VRN_CONTENT_CHECK_CONFIG ${CMAKE_CURRENT_BINARY_DIR}/content_check_config)
add_test(NAME program.default_content
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vantorix>
          "-DARGS=--safe --contentdir ${CMAKE_BINARY_DIR}/content --configdir ${VRN_CONTENT_CHECK_CONFIG}"
          -DSTATUS=0
          "-DSTDERR_REGEX=Using '[^']*/content' as base content dir\\..*Content check: [1-9][0-9]* resource index file\\(s\\) loaded.*Content check: text\\.kelvast holds [1-9][0-9]* strings.*Content check: passed"
          -P ${CMAKE_CURRENT_LIST_DIR}/scripts/expect_run.cmake)
set_tests_properties(program.default_content PROPERTIES
  ENVIRONMENT "${VRN_TEST_ENV};VRN_CHECK_CONTENT=1")

# The generated package is the same whatever built the generator (gcc or
# clang, any optimisation or target flags): its SHA-256 is pinned.
add_test(NAME program.content_package_hash
  COMMAND ${CMAKE_COMMAND} -DPACKAGE=${CMAKE_BINARY_DIR}/content/packages/qz-0.8.5-content.vrn
          -DGOLDEN=${CMAKE_SOURCE_DIR}/tools/contentgen/package.sha256
          -P ${CMAKE_CURRENT_LIST_DIR}/scripts/check_content_hash.cmake)

# Every game string of the default content is given by one of the
# generator's tables: of two, only the first would be seen.
add_test(NAME program.content_game_strings_given_once COMMAND contentgen --check-game-strings)

# Every line of the default content's conversations is written words: none
# is a numbered stand-in ("XYZ phrase 12.", "Player to the XYZ (78).") or
# begins with a mark of who speaks it ("(You) ...", "CORVATH: ...").
add_test(NAME program.content_conversations_are_written COMMAND contentgen --check-placeholders)

# Every character of the default content's string tables has a glyph in the
# fonts that draw it: the star names in each font of the title bar, the star
# map and the save list, a conversation in its speaker's font and the fonts of
# the responses, every other table in some font of the content.
add_test(NAME program.content_strings_have_glyphs COMMAND contentgen --check-glyphs)
