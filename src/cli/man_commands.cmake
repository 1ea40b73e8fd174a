# Writes OUTPUT, a help2man include file with one section per command of corvane-cli, from the
# command's --help text (kept as written, in a no-fill block). The commands are those the main
# --help lists, so the table of commands in cli.cpp is the one place that names them.
# Run with -DCLI=... -DOUTPUT=...
execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE main_help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} --help failed")
endif()
string(REGEX MATCH "\nCommands:\n(([^\n]+\n)+)" listing "${main_help}")
string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "\n${CMAKE_MATCH_1}")
if(NOT names)
  message(FATAL_ERROR "${CLI} --help lists no commands")
endif()
set(text "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" command)
  execute_process(COMMAND ${CLI} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${command} --help failed")
  endif()
  string(REPLACE "\\" "\\e" help "${help}")
  string(APPEND text ".SS \"corvane-cli ${command}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
