# Writes OUTPUT, a help2man include file with one section per command of corvane-cli, from the
# command's --help text (kept as written, in a no-fill block). Run with -DCLI=... -DOUTPUT=...
set(text "[COMMANDS]\n")
foreach(command generate init report migrate)
  execute_process(COMMAND ${CLI} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${command} --help failed")
  endif()
  string(REPLACE "\\" "\\e" help "${help}")
  string(APPEND text ".SS \"corvane-cli ${command}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
