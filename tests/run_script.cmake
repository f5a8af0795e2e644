# Runs one key script through keyrun and compares its output with the
# expected file beside it. The first line of the script may hold the
# command-line options as "#! --tape --set NDIG=12".
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
file(STRINGS ${SCRIPT} first_line LIMIT_COUNT 1)
set(options "")
if(first_line MATCHES "^#!(.*)$")
  separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
execute_process(COMMAND ${KEYRUN} ${options} ${SCRIPT}
                OUTPUT_VARIABLE actual RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "keyrun exited with ${status}")
endif()
file(READ ${dir}/${name}.out expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual "${actual}")
  message(FATAL_ERROR "output differs from ${name}.out; got:\n${actual}")
endif()
