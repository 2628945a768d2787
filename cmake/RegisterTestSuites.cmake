# Run by CTest when it starts: registers the suites of a GoogleTest executable as a few tests, each running a run of
# neighbouring suites (the suites of one source file sit together) through a filter and named after them
# ("SuiteA,SuiteB"), so that "-R Suite" still finds a suite. A process costs tens of milliseconds before and after
# its cases (the sanitizers set up and scan a large executable), more than most suites take. A failing or crashing
# case is named in its test's output ("[  FAILED  ] Suite.Case", or the last "[ RUN      ] Suite.Case").
#
# QUARVEL_TEST_REGEX (scripts/test sets it from its -R argument) registers only what it selects: a suite whose name
# matches is a test of its own, and each matching case of another suite is a test named "Suite.Case", so that
# "-R Suite.Case" runs just that case.

# A run of suites ends once it holds this many cases or suites.
set(QUARVEL_CASES_PER_TEST 16)
set(QUARVEL_SUITES_PER_TEST 4)

# The executable's listing, kept beside it until it is rebuilt.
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

# Death tests start their child afresh instead of forking the running process: a fork copies none of the worker
# threads, and a lock one of them held (the allocator's, say) stays held in the child for ever.
function(quarvel_add_filtered_test test_name executable filter working_directory)
  add_test("${test_name}" "${executable}" "--gtest_filter=${filter}" "--gtest_death_test_style=threadsafe")
  set_tests_properties("${test_name}" PROPERTIES WORKING_DIRECTORY "${working_directory}")
endfunction()

function(quarvel_add_suite_run suites executable working_directory)
  list(JOIN suites "," name)
  list(TRANSFORM suites APPEND ".*")
  list(JOIN suites ":" filter)
  quarvel_add_filtered_test("${name}" "${executable}" "${filter}" "${working_directory}")
endfunction()

function(quarvel_register_suites executable working_directory)
  if(NOT EXISTS "${executable}")
    get_filename_component(name "${executable}" NAME)
    add_test("${name}_NOT_BUILT" "${executable}")
    return()
  endif()
  quarvel_list_cases("${executable}" lines)
  set(regex "$ENV{QUARVEL_TEST_REGEX}")
  set(selecting FALSE)
  if(NOT regex STREQUAL "")
    set(selecting TRUE)
  endif()
  set(run "")
  set(run_cases 0)
  # Suites are listed as "Suite." at the line start, their cases indented below; comments follow a '#'. A line
  # past the last one closes the last suite.
  list(APPEND lines "end.")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*" "" line "${line}")
    if(line MATCHES "^  +([^ ]+)$" AND DEFINED suite)
      math(EXPR run_cases "${run_cases} + 1")
      set(case "${suite}.${CMAKE_MATCH_1}")
      if(selecting AND case MATCHES "${regex}" AND NOT suite MATCHES "${regex}")
        quarvel_add_filtered_test("${case}" "${executable}" "${case}" "${working_directory}")
      endif()
    elseif(line MATCHES "^([^ ].*)\\.$")
      list(LENGTH run run_suites)
      if(run_cases GREATER_EQUAL QUARVEL_CASES_PER_TEST OR run_suites GREATER_EQUAL QUARVEL_SUITES_PER_TEST)
        quarvel_add_suite_run("${run}" "${executable}" "${working_directory}")
        set(run "")
        set(run_cases 0)
      endif()
      set(suite "${CMAKE_MATCH_1}")
      if(NOT selecting)
        list(APPEND run "${suite}")
      elseif(suite MATCHES "${regex}")
        quarvel_add_filtered_test("${suite}" "${executable}" "${suite}.*" "${working_directory}")
      endif()
    endif()
  endforeach()
  list(REMOVE_ITEM run "end")
  if(run)
    quarvel_add_suite_run("${run}" "${executable}" "${working_directory}")
  endif()
endfunction()
