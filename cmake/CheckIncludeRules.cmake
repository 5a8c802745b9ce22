# The include rules of the tree, checked at every build (cmake -P, with SOURCE_DIR set):
#   - below the shell (the view, the structure windows, the drawing engine, the services and
#     the subsystems' folders) no file includes the main frame's, the application's or the
#     document window's header: that code reaches the program through the program services;
#   - nothing in platform/ includes a header of model/: the platform layer sits below the model.
#     The markup library stand-in (platform/markupcodec) is a format library, built with the
#     model like the codecs, and is left out of that rule.
# Each broken rule is named with its file and line, and the build fails.
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckIncludeRules.cmake needs -DSOURCE_DIR=<the source tree>")
endif()

set(shell_headers parent_frame.h quillon_app.h child_frame.h)
set(below_shell app/view app/structures app/drawing app/services app/convert app/layers
    app/markup app/measure app/print)

file(GLOB model_header_paths ${SOURCE_DIR}/model/*.h)
set(model_headers "")
foreach(path IN LISTS model_header_paths)
  get_filename_component(name ${path} NAME)
  list(APPEND model_headers ${name})
endforeach()

set(broken "")

# Appends "file:line: text" for every include in the files under dirs whose header name is
# one of names.
function(check_includes dirs names rule)
  foreach(dir IN LISTS dirs)
    if(NOT IS_DIRECTORY ${SOURCE_DIR}/${dir})
      continue()
    endif()
    file(GLOB_RECURSE files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.hpp
         ${SOURCE_DIR}/${dir}/*.cpp ${SOURCE_DIR}/${dir}/*.cc ${SOURCE_DIR}/${dir}/*.c)
    foreach(file IN LISTS files)
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header
                             "${line}")
        get_filename_component(name "${header}" NAME)
        if(name IN_LIST names)
          file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
          set(broken "${broken}\n  ${relative}: ${line}  (${rule})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

check_includes("${below_shell}" "${shell_headers}" "below the shell: use the program services")
file(GLOB platform_dirs RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/platform/*)
list(REMOVE_ITEM platform_dirs platform/markupcodec)
check_includes("${platform_dirs}" "${model_headers}" "platform/ includes nothing of model/")

if(broken)
  message(FATAL_ERROR "include rules broken:${broken}")
endif()
