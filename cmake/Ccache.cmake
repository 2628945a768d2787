# Compiler cache: hashes paths relative to the source root so a clone in another folder hits the same entries.
# Precompiled headers are cacheable only when the cache may ignore their defines and time macros, and GCC names the
# header it reads in its preprocessed output; cache-compile always rebuilds the headers themselves.
# Paths come from this project's own folders, not the top of the build, so that another build can take the project
# in with add_subdirectory.
find_program(QUARVEL_CCACHE ccache)
if(QUARVEL_CCACHE)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${Quarvel_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_PCH_EXTSUM=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CMAKE_CURRENT_LIST_DIR}/cache-compile ${QUARVEL_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>)
  # __FILE__ (asserts, test macros) and debug info name sources from the root, so objects do not depend on it either.
  add_compile_options(-ffile-prefix-map=${Quarvel_SOURCE_DIR}/=)
endif()
