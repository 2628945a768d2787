# Script mode, run by the builtin_plugins_typecheck test:
#   cmake -DNODE=<node> -DROOT=<source tree> -P CheckBuiltinTypes.cmake
# The plugins' files are ES modules, so checking them in one run keeps each plugin's names to itself.
set(tsc ${ROOT}/node_modules/typescript/bin/tsc)
file(GLOB_RECURSE scripts ${ROOT}/resources/plugins/builtin/*.js)
execute_process(
  COMMAND ${NODE} ${tsc} --noEmit --allowJs --checkJs --strict --lib es2023 --target es2023 --module esnext
    --moduleResolution bundler --pretty false ${ROOT}/resources/scripting/quarvel.d.ts ${scripts}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The built-in plugins do not type-check (${result}):\n${output}")
endif()
