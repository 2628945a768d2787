# Runs the glTF export tests with QUARVEL_GLTF_KEEP naming a fresh folder, where they keep every file they write,
# then the validator over that folder and three.js reading the files back: fails when a test fails, nothing was
# written, any file has an error or three.js reads other triangles than a file places (or, where a test wrote them
# beside it, other bounds).
#   cmake -DTESTS=<interchange_tests> -DNODE=<node> -DVALIDATE=<validate.js> -DTHREE_READ=<three-read.mjs>
#         -DFOLDER=<dir> -P ValidateWritten.cmake
if(NOT NODE)
  message(FATAL_ERROR "Node.js was not found; scripts/setup installs it")
endif()
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${CMAKE_COMMAND} -E env QUARVEL_GLTF_KEEP=${FOLDER} ${TESTS} --gtest_filter=Gltf*
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the glTF export tests failed:\n${output}")
endif()
execute_process(COMMAND ${NODE} ${VALIDATE} ${FOLDER} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the validator found errors in the files the tests wrote")
endif()
execute_process(COMMAND ${NODE} ${THREE_READ} ${FOLDER} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "three.js read other triangles or bounds than the files the tests wrote place, or none")
endif()
