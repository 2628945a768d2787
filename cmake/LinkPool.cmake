# Sanitized test executables take gigabytes each to link. When the compiles come from the cache they all reach the
# link at once, and eight such links at a time ran a 24 GB machine out of memory; links share a pool sized to the
# memory instead.
cmake_host_system_information(RESULT quarvel_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR quarvel_link_jobs "${quarvel_memory_mib} / 4096")
if(quarvel_link_jobs LESS 1)
  set(quarvel_link_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS quarvel_link=${quarvel_link_jobs})
set(CMAKE_JOB_POOL_LINK quarvel_link)
