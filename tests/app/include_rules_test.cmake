# cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch dir> -P include_rules_test.cmake
# The include check passes on the tree, and fails, naming the file, on a small tree with each
# kind of forbidden include; a tree with only allowed includes passes.
set(check ${SOURCE_DIR}/cmake/CheckIncludeRules.cmake)

function(run_check tree expect_failure expected_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${check}
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  if(expect_failure AND result EQUAL 0)
    message(FATAL_ERROR "the check passed ${tree}, which breaks a rule")
  endif()
  if(NOT expect_failure AND NOT result EQUAL 0)
    message(FATAL_ERROR "the check failed ${tree}:\n${errors}")
  endif()
  if(expected_text)
    string(FIND "${errors}" "${expected_text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the check's message does not name ${expected_text}:\n${errors}")
    endif()
  endif()
endfunction()

run_check(${SOURCE_DIR} FALSE "")

set(tree ${WORK_DIR}/include_rules_tree)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/model/entity.h "#pragma once\n")
file(WRITE ${tree}/app/shell/parent_frame.h "#pragma once\n")
file(WRITE ${tree}/app/view/allowed.cpp "#include \"program_services.h\"\n#include <vector>\n")
file(WRITE ${tree}/platform/raster/allowed.cpp "#include \"raster_surface.h\"\n")
# Includes the shell's headers and the model's may make above the shell, or in the model.
file(WRITE ${tree}/app/documents/window.cpp "#include \"parent_frame.h\"\n")
file(WRITE ${tree}/model/entity.cpp "#include \"entity.h\"\n")
run_check(${tree} FALSE "")

foreach(case "app/view/bad.cpp|parent_frame.h" "app/structures/bad.h|quillon_app.h"
             "app/markup/sub/bad.cpp|../documents/child_frame.h" "app/services/bad.cpp|child_frame.h"
             "platform/boolean/bad.cpp|entity.h")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 header)
  file(WRITE ${tree}/${file} "  #  include \"${header}\"\n")
  run_check(${tree} TRUE "${file}")
  file(REMOVE ${tree}/${file})
endforeach()
file(WRITE ${tree}/platform/lowio/bad.cpp "#include <entity.h>\n")
run_check(${tree} TRUE "platform/lowio/bad.cpp")
file(REMOVE_RECURSE ${tree})
