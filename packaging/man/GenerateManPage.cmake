# Writes the man page of the command-line tool from its own usage text, so the
# command list cannot fall behind the tool.
#   cmake -DCLI=<tool> -DTEMPLATE=<page.in> -DOUTPUT=<page> -DKX_VERSION=<v> -P GenerateManPage.cmake
execute_process(COMMAND ${CLI} ERROR_VARIABLE usage OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT usage MATCHES "usage:")
  message(FATAL_ERROR "${CLI} printed no usage text (exit ${rc})")
endif()

# roff: a backslash starts an escape, a leading dot or quote a request.
function(kx_roff_escape text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(KX_COMMANDS "")
string(REPLACE "\n" ";" lines "${usage}")
foreach(line IN LISTS lines)
  # "  name ARGS   what it does": the command line, two or more blanks, the text.
  if(line MATCHES "^  +([a-z][^ ]*)(( [^ ]+)*)  +(.*)$")
    set(name "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" args)
    set(text "${CMAKE_MATCH_4}")
    kx_roff_escape("${name}" name)
    kx_roff_escape("${args}" args)
    kx_roff_escape("${text}" text)
    # The tag of .TP is one line: the name in bold, its arguments in italics.
    if(args)
      string(REPLACE "\"" "\\(dq" args "${args}")
      string(APPEND KX_COMMANDS ".TP\n.BI \"${name} \" \"${args}\"\n${text}\n")
    else()
      string(APPEND KX_COMMANDS ".TP\n.B ${name}\n${text}\n")
    endif()
  endif()
endforeach()
if(KX_COMMANDS STREQUAL "")
  message(FATAL_ERROR "no command found in the usage text of ${CLI}:\n${usage}")
endif()
string(STRIP "${KX_COMMANDS}" KX_COMMANDS)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
