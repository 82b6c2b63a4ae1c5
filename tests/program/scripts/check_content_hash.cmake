# Checks that the generated content package is byte for byte the one whose
# SHA-256 is pinned in GOLDEN. The package's pictures are collision masks
# and netplay peers must agree on them, so the generator must give the same
# bytes whatever compiler and flags built it.
if(NOT EXISTS "${PACKAGE}")
  message(FATAL_ERROR "no content package at ${PACKAGE}: build the 'content' target first")
endif()
file(SHA256 "${PACKAGE}" actual)
file(STRINGS "${GOLDEN}" lines REGEX "^[0-9a-f]+$")
list(GET lines 0 expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR
    "The generated content package differs from the pinned one:\n"
    "  ${PACKAGE}\n  sha256 ${actual}\n  pinned ${expected} (in ${GOLDEN})\n"
    "When you changed the content on purpose (tools/contentgen), pin the new package with\n"
    "  scripts/update-content-hash\n"
    "and commit ${GOLDEN}. Otherwise the generator's output depends on how it was built\n"
    "(compiler, flags, library versions): find the floating-point or library call that differs.")
endif()
