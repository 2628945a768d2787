# One GoogleTest executable per library target. CTest runs each executable once per test suite rather than once per
# case: starting a sanitizer-built executable costs more than most of its cases.
find_package(GTest REQUIRED)

# PRECOMPILE names the library headers most of the target's tests include, beside GoogleTest and the standard ones.
function(quarvel_test_executable name)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;PRECOMPILE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  add_executable(${name} ${sources})
  quarvel_warnings(${name})
  quarvel_precompile(${name} <gtest/gtest.h> ${ARG_PRECOMPILE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # A position-dependent executable has its addresses fixed at link time, so starting it applies no relocations.
  target_link_options(${name} PRIVATE -no-pie)
  quarvel_register_test_suites(${name})
endfunction()

# The suites are listed when CTest starts (the list is kept until the executable changes), as GoogleTest's own
# discovery does, so that building never waits on running a test executable.
function(quarvel_register_test_suites name)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
    "include(\"${PROJECT_SOURCE_DIR}/cmake/RegisterTestSuites.cmake\")
quarvel_register_suites(\"$<TARGET_FILE:${name}>\" \"${CMAKE_CURRENT_BINARY_DIR}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# The models folder of Assimp's own test models (package assimp-testmodels), or empty when it is not installed.
function(quarvel_find_assimp_models out)
  execute_process(COMMAND dpkg -L assimp-testmodels OUTPUT_VARIABLE files ERROR_QUIET)
  string(REGEX MATCH "[^\n]*/models\n" line "${files}")
  string(STRIP "${line}" folder)
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()
