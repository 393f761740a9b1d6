# zephra_library_soname(<out> <name>): the soname of the library that the
# build finds under this name, for the libraries the program loads by their
# exact sonames on first use instead of linking them.
function(zephra_library_soname out name)
  find_library(_path_${name} ${name} REQUIRED)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${_path_${name}}
                  OUTPUT_VARIABLE _dump RESULT_VARIABLE _failed)
  string(REGEX MATCH "SONAME[ \t]+([^ \t\n]+)" _match "${_dump}")
  if(_failed OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "Cannot read the soname of ${_path_${name}}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
