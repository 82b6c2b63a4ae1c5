add_test(NAME program.version COMMAND vantorix -v)
set_tests_properties(program.version PROPERTIES
  PASS_REGULAR_EXPRESSION "^0\\.8\\.5 Brimhold\n$"
  ENVIRONMENT "${VRN_TEST_ENV}")
