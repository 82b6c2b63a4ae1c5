# Every function and variable of the project's libraries has one definition.
set(VRN_SYMBOL_LIBRARIES "")
foreach(lib vrn_core vrn_graphics vrn_media vrn_net vrn_game)
  if(TARGET ${lib})
    list(APPEND VRN_SYMBOL_LIBRARIES "$<TARGET_FILE:${lib}>")
  endif()
endforeach()
string(REPLACE ";" "|" VRN_SYMBOL_LIBRARIES_ARG "${VRN_SYMBOL_LIBRARIES}")
add_test(NAME program.unique_symbols
  COMMAND ${CMAKE_COMMAND} "-DLIBRARIES=${VRN_SYMBOL_LIBRARIES_ARG}"
          -P ${CMAKE_CURRENT_LIST_DIR}/scripts/check_unique_symbols.cmake)
