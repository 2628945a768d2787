# Script mode, run by the scripting_declarations test:
#   cmake -DNODE=<node> -DQUARVEL=<program> -DROOT=<source tree> -DHERE=<this folder> -DWORK=<scratch folder>
#         -P CheckDeclarations.cmake
set(tsc ${ROOT}/node_modules/typescript/bin/tsc)
set(declarations ${ROOT}/resources/scripting/quarvel.d.ts)
set(compile_options --strict --lib es2023 --target es2023 --pretty false)
set(examples house mesh scenes materials bevel)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(require_success what result output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
endfunction()

# Each example is a script of its own, compiled apart so that their top-level names do not meet.
foreach(example IN LISTS examples)
  execute_process(COMMAND ${NODE} ${tsc} --noEmit ${compile_options} ${declarations} ${HERE}/examples/${example}.ts
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  require_success("tsc --noEmit of ${example}.ts" "${result}" "${output}")
endforeach()

execute_process(COMMAND ${NODE} ${tsc} --noEmit ${compile_options} ${declarations} broken.ts
  WORKING_DIRECTORY ${HERE} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(READ ${HERE}/expected-errors.txt expected)
string(REPLACE "\r\n" "\n" output "${output}")
if(result EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "broken.ts should fail with\n${expected}but tsc said (${result}):\n${output}")
endif()

foreach(example IN LISTS examples)
  execute_process(COMMAND ${NODE} ${tsc} ${compile_options} --outDir ${WORK} ${declarations}
      ${HERE}/examples/${example}.ts
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  require_success("tsc of ${example}.ts" "${result}" "${output}")
  execute_process(COMMAND ${QUARVEL} --run-script ${WORK}/${example}.js --background
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  require_success("Running ${example}.js" "${result}" "${output}")
endforeach()

execute_process(COMMAND ${QUARVEL} --run-script ${HERE}/list-installed.js --background
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
require_success("Listing the installed namespace" "${result}" "${output}")
file(WRITE ${WORK}/installed.txt "${output}")
execute_process(COMMAND ${NODE} ${HERE}/declarations.js ${declarations} ${WORK}/installed.txt
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
require_success("Comparing the declarations with the installed namespace" "${result}" "${output}")
