# cmake -P LinksNoWidgets.cmake CONTROL BINARY...
# Fails when a binary loads libQt6Gui or libQt6Widgets, directly or through
# another library. CONTROL is a binary that must load libQt6Widgets: if it
# does not show here, the check itself is blind and fails too.
set(_args)
foreach(_i RANGE 3 ${CMAKE_ARGC})
  if(_i LESS CMAKE_ARGC)
    list(APPEND _args "${CMAKE_ARGV${_i}}")
  endif()
endforeach()
list(LENGTH _args _count)
if(_count LESS 2)
  message(FATAL_ERROR "usage: cmake -P LinksNoWidgets.cmake CONTROL BINARY...")
endif()
list(POP_FRONT _args _control)

function(screen_libraries binaries out)
  file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${binaries}
       RESOLVED_DEPENDENCIES_VAR _resolved UNRESOLVED_DEPENDENCIES_VAR _unresolved)
  set(_found)
  foreach(_lib IN LISTS _resolved _unresolved)
    get_filename_component(_name "${_lib}" NAME)
    if(_name MATCHES "^libQt6(Gui|Widgets)\\.so")
      list(APPEND _found "${_name}")
    endif()
  endforeach()
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

screen_libraries("${_control}" _seen)
if(NOT _seen MATCHES "libQt6Widgets")
  message(FATAL_ERROR "the check finds no libQt6Widgets in ${_control}, which shows windows")
endif()

# All at once first (the libraries are resolved once); one by one only to
# name the culprits.
screen_libraries("${_args}" _seen)
set(_failed)
if(_seen)
  foreach(_binary IN LISTS _args)
    screen_libraries("${_binary}" _seen)
    if(_seen)
      get_filename_component(_name "${_binary}" NAME)
      list(JOIN _seen ", " _seen)
      list(APPEND _failed "${_name} loads ${_seen}")
    endif()
  endforeach()
endif()
if(_failed)
  list(JOIN _failed "\n  " _text)
  message(FATAL_ERROR "core tests must not load QtGui or QtWidgets:\n  ${_text}")
endif()
list(LENGTH _args _checked)
message(STATUS "${_checked} core test binaries load neither QtGui nor QtWidgets")
