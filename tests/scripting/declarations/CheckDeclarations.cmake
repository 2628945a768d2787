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

# Every range refusal and the bevel's wrong-kind refusals, provoked by a script that compiles cleanly, are given by
# the declarations' @throws, and the check finds a text planted in a copy: one the program does not throw, and
# opening notes that no longer name a range.
execute_process(COMMAND ${NODE} ${tsc} ${compile_options} --outDir ${WORK} ${declarations} ${HERE}/refusals.ts
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
require_success("tsc of refusals.ts" "${result}" "${output}")
execute_process(COMMAND ${QUARVEL} --run-script ${WORK}/refusals.js --background
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
require_success("Running refusals.js" "${result}" "${output}")
file(WRITE ${WORK}/refusals.txt "${output}")
execute_process(COMMAND ${NODE} ${HERE}/throws.js ${declarations} ${WORK}/refusals.txt
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
require_success("Comparing the refusals with the declarations' @throws" "${result}" "${output}")

file(READ ${declarations} text)
set(within "must lie within the supported coordinate range of")
set(offset_throws "\"Offset is outside")
string(REPLACE "\"curve points ${within} ±1e5 m\", ${offset_throws}" "\"curve points ${within} ±1e6 m\", ${offset_throws}"
  planted_text "${text}")
set(text_expected
  "Entities.offsetFace throws ModelError \"curve points ${within} ±1e5 m\", which its declaration does not give\n"
  "Entities.offsetFace declares ModelError \"curve points ${within} ±1e6 m\", which no row of refusals.ts provokes\n")
string(REPLACE "up to ±1e8 m out" "far out" planted_notes "${text}")
set(notes_expected "The opening notes do not name the range ±1e8 m\n")
foreach(planted IN ITEMS text notes)
  file(WRITE ${WORK}/planted-${planted}.d.ts "${planted_${planted}}")
  execute_process(COMMAND ${NODE} ${HERE}/throws.js ${WORK}/planted-${planted}.d.ts ${WORK}/refusals.txt
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(JOIN "" expected ${${planted}_expected})
  if(result EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR "The planted ${planted} should be found with\n${expected}but throws.js said (${result}):\n${output}")
  endif()
endforeach()
