# Copies the content directory CONTENT to WORK, writes the file CHANGED_FILE
# (a path inside it) with the text BYTES over whatever the content holds
# there, and then runs the program as expect_run.cmake does (its other
# arguments are the same, with ARGS naming the copy as %CONTENT%).
cmake_policy(SET CMP0053 NEW)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${CONTENT}/" DESTINATION "${WORK}/content")
file(WRITE "${WORK}/content/${CHANGED_FILE}" "${BYTES}")
string(REPLACE "%CONTENT%" "${WORK}/content" ARGS "${ARGS}")
include(${CMAKE_CURRENT_LIST_DIR}/expect_run.cmake)
