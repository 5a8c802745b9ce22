# cmake -DLIBRARY=<path> -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)
# Fails unless the only C (unmangled) names that LIBRARY defines for dynamic linking are the
# four entry points the program looks up, apart from the linker's own.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
set(expected api_check_file api_create_application_interface_2d
    api_delete_application_interface api_load_file)
set(linker _init _fini _edata _end __bss_start)
set(found "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  string(REGEX MATCH "[^ ]+$" name "${line}")
  if(name STREQUAL "" OR name MATCHES "^_Z" OR name IN_LIST linker)
    continue()
  endif()
  list(APPEND found ${name})
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "C names exported by ${LIBRARY}: ${found}\nexpected: ${expected}")
endif()
message(STATUS "exports: ${found}")
