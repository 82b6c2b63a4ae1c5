# Replays every seed of CORPUS through the fuzz target PROGRAM (its replay
# driver), then an empty input, then a file that does not exist. Passes when
# the corpus has seeds, every input ran ("ok" for each) and the driver's
# complaint about the missing file reached standard error: the target keeps
# standard error open for the fuzzer and the sanitizers.
file(GLOB seeds "${CORPUS}/*")
list(LENGTH seeds count)
if(count EQUAL 0)
  message(FATAL_ERROR "no seed corpus in ${CORPUS}")
endif()
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/empty" "")
execute_process(COMMAND ${PROGRAM} ${seeds} "${WORK}/empty" "${WORK}/does-not-exist"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
string(REGEX MATCHALL ": ok\n" oks "${out}")
list(LENGTH oks ran)
math(EXPR expected "${count} + 1")
if(NOT rc STREQUAL "1" OR NOT ran EQUAL expected)
  message(FATAL_ERROR "exit status ${rc} (expected 1), ${ran} of ${expected} inputs ran\nstderr:\n${err}")
endif()
if(NOT err MATCHES "cannot open ${WORK}/does-not-exist")
  message(FATAL_ERROR "standard error did not reach the caller:\n${err}")
endif()
