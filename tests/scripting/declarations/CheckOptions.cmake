# Script mode, run by the scripting_declaration_options test:
#   cmake -DNODE=<node> -DROOT=<source tree> -DHERE=<this folder> -DWORK=<scratch folder> -P CheckOptions.cmake
# The declared options agree with what the prelude reads, and the check finds an option planted in a copy of the
# declarations: one no member reads, and one only another member reads.
set(declarations ${ROOT}/resources/scripting/quarvel.d.ts)
set(prelude ${ROOT}/resources/scripting/namespace.js)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${NODE} ${HERE}/options.js ${declarations} ${prelude}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The declared options differ from what the prelude reads (${result}):\n${output}")
endif()

file(READ ${declarations} text)
set(bevel_options "{ angle?: number; secondDistance?: number }")
string(FIND "${text}" "${bevel_options}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "quarvel.d.ts no longer declares bevel's options as ${bevel_options}")
endif()
foreach(planted IN ITEMS distance2 segments)
  string(REPLACE "${bevel_options}" "{ angle?: number; secondDistance?: number; ${planted}?: number }" changed
    "${text}")
  file(WRITE ${WORK}/planted-${planted}.d.ts "${changed}")
  execute_process(COMMAND ${NODE} ${HERE}/options.js ${WORK}/planted-${planted}.d.ts ${prelude}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(expected
    "Entities.bevel: the declaration names the option \"${planted}\", which the prelude does not read\n")
  if(result EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR "A planted bevel option ${planted} should fail with\n${expected}but the check said (${result}):\n${output}")
  endif()
endforeach()
