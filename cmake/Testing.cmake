# One GoogleTest executable per library target, its cases discovered by CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

# PRECOMPILE names the library headers most of the target's tests include, beside GoogleTest and the standard ones.
function(quarvel_test_executable name)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;PRECOMPILE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  add_executable(${name} ${sources})
  quarvel_warnings(${name})
  quarvel_precompile(${name} <gtest/gtest.h> ${ARG_PRECOMPILE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
