# Checks that no function or variable is defined in two members of the
# project's static libraries. The linker takes a symbol from whichever member
# it pulls first, so two different bodies under one name give programs that
# differ by link order. LIBRARIES is a '|'-separated list of archives.
find_program(NM_PROGRAM NAMES nm gcc-nm llvm-nm)
if(NOT NM_PROGRAM)
  message(FATAL_ERROR "no nm program to list the libraries' symbols")
endif()
string(REPLACE "|" ";" libraries "${LIBRARIES}")
set(duplicates "")
foreach(lib IN LISTS libraries)
  execute_process(COMMAND ${NM_PROGRAM} -A --defined-only -g "${lib}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${lib}")
  endif()
  string(REPLACE "\n" ";" rows "${listing}")
  foreach(row IN LISTS rows)
    # archive:member:address TYPE name; weak and common symbols may repeat.
    if(row MATCHES "^(.*):([^:]+):[0-9a-fA-F]* ([TDBR]) (.+)$")
      set(member "${CMAKE_MATCH_2}")
      set(name "${CMAKE_MATCH_4}")
      string(MAKE_C_IDENTIFIER "${name}" key)
      # (the key may join names that differ only in punctuation: the name
      # itself is compared too)
      if(DEFINED seen_${key} AND seen_name_${key} STREQUAL name)
        list(APPEND duplicates "${name} in ${seen_${key}} and ${member}")
      elseif(NOT DEFINED seen_${key})
        set(seen_${key} "${member}")
        set(seen_name_${key} "${name}")
      endif()
    endif()
  endforeach()
endforeach()
if(duplicates)
  list(JOIN duplicates "\n  " text)
  message(FATAL_ERROR "Symbols defined more than once in the libraries:\n  ${text}")
endif()
