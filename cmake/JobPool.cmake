# Sanitized test executables take about 3 GB each to link and their batched sources up to 2.7 GB each to compile.
# Ninja starts as many jobs as the machine has cores plus two, which on 8 cores and 24 GB ran the links out of memory
# while compiles were still running beside them; compiles and links therefore share one pool sized to the memory.
cmake_host_system_information(RESULT quarvel_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR quarvel_heavy_jobs "${quarvel_memory_mib} / 3584")
if(quarvel_heavy_jobs LESS 1)
  set(quarvel_heavy_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS quarvel_heavy=${quarvel_heavy_jobs})
set(CMAKE_JOB_POOL_COMPILE quarvel_heavy)
set(CMAKE_JOB_POOL_LINK quarvel_heavy)
