# Every fuzz target replays its seed corpus, an empty input and a missing
# file under the sanitizers.
file(GLOB VRN_FUZZ_TARGET_SRCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(src IN LISTS VRN_FUZZ_TARGET_SRCS)
  get_filename_component(target ${src} NAME_WE)
  add_test(NAME fuzz.${target}.replays_its_corpus
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}>
            -DCORPUS=${CMAKE_BINARY_DIR}/fuzz/corpus/${target} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzz_${target}
            -P ${CMAKE_CURRENT_LIST_DIR}/scripts/replay_corpus.cmake)
  set_tests_properties(fuzz.${target}.replays_its_corpus PROPERTIES ENVIRONMENT "${VRN_TEST_ENV}")
endforeach()
