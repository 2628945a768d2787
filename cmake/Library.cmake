# One static library per folder of src/: every .cpp under src/, public headers under include/ (included as
# "<area>/X.h"), internals under src/ visible only to the target itself. Extra arguments are headers to
# precompile beside the standard ones.
function(quarvel_library area)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  add_library(quarvel_${area} STATIC ${sources})
  add_library(quarvel::${area} ALIAS quarvel_${area})
  quarvel_warnings(quarvel_${area})
  quarvel_precompile(quarvel_${area} ${ARGN})
  target_include_directories(quarvel_${area}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
endfunction()
