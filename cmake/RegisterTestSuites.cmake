# Run by CTest when it starts: registers one test per GoogleTest suite of an executable, named after the suite and
# running it with a filter. A failing or crashing case is named in that test's output ("[  FAILED  ] Suite.Case", or
# the last "[ RUN      ] Suite.Case").
#
# QUARVEL_TEST_REGEX (scripts/test sets it from its -R argument) selects cases too: a suite whose name matches it is
# registered whole, and each matching case of another suite gets a test of its own named "Suite.Case", so that
# "-R Suite.Case" runs just that case.

function(quarvel_list_cases executable out_var)
  set(list_file "${executable}.cases")
  if(NOT EXISTS "${list_file}" OR "${executable}" IS_NEWER_THAN "${list_file}")
    execute_process(COMMAND "${executable}" --gtest_list_tests
      OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "Could not list the tests of ${executable}: ${result}\n${listing}")
    endif()
    file(WRITE "${list_file}" "${listing}")
  endif()
  file(STRINGS "${list_file}" lines)
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

function(quarvel_add_filtered_test test_name executable filter working_directory)
  add_test("${test_name}" "${executable}" "--gtest_filter=${filter}")
  set_tests_properties("${test_name}" PROPERTIES WORKING_DIRECTORY "${working_directory}")
endfunction()

function(quarvel_register_suites executable working_directory)
  if(NOT EXISTS "${executable}")
    get_filename_component(name "${executable}" NAME)
    add_test("${name}_NOT_BUILT" "${executable}")
    return()
  endif()
  quarvel_list_cases("${executable}" lines)
  set(regex "$ENV{QUARVEL_TEST_REGEX}")
  set(suite "")
  set(suite_whole FALSE)
  foreach(line IN LISTS lines)
    # Suites are listed as "Suite." at the line start, their cases indented below; comments follow a '#'.
    string(REGEX REPLACE " *#.*" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      set(suite_whole TRUE)
      if(NOT regex STREQUAL "" AND NOT suite MATCHES "${regex}")
        set(suite_whole FALSE)
      endif()
      if(suite_whole)
        quarvel_add_filtered_test("${suite}" "${executable}" "${suite}.*" "${working_directory}")
      endif()
    elseif(line MATCHES "^  +([^ ]+)$" AND NOT suite STREQUAL "" AND NOT suite_whole)
      set(case "${suite}.${CMAKE_MATCH_1}")
      if(case MATCHES "${regex}")
        quarvel_add_filtered_test("${case}" "${executable}" "${case}" "${working_directory}")
      endif()
    endif()
  endforeach()
endfunction()
