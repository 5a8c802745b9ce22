# The file loader's tests.
#   Fake format libraries, one source built per format word and variant, copied into scenario
#   directories under the build tree (never into build/bin, where they could shadow the real
#   format libraries). A scenario is one set of libraries the loader is pointed at.
#   modelapi_loader_tests   the loader through modelapi_core, pointed at a scenario.
#   modelapi_library_tests  a copy of libmodelapi.so with a scenario beside it, reached only
#                           through the four names it exports, as the program reaches it.
#   modelapi_exports        the C names libmodelapi.so exports.

set(FAKE_CODEC_ROOT ${CMAKE_CURRENT_BINARY_DIR}/fake_codecs)

# The loader's tests have executables of their own; the document tests' source list leaves
# them out.
set(LOADER_TEST_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/loader_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/loader_save_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/library_test.cpp)
get_target_property(DOCUMENT_TEST_SOURCES modelapi_tests SOURCES)
list(REMOVE_ITEM DOCUMENT_TEST_SOURCES ${LOADER_TEST_SOURCES})
set_property(TARGET modelapi_tests PROPERTY SOURCES ${DOCUMENT_TEST_SOURCES})

# quillon_fake_codec(<word> <variant> <scenario>...) builds lib<word>codec.so of one variant
# (normal, fails, throws, noentry; see fake_codec.cpp) and copies it into each scenario.
set(FAKE_CODEC_TARGETS "")
function(quillon_fake_codec word variant)
  set(target fake_${word}codec_${variant})
  add_library(${target} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fake_codec.cpp)
  target_compile_definitions(${target} PRIVATE FAKE_CODEC_WORD="${word}")
  if(variant STREQUAL "fails")
    target_compile_definitions(${target} PRIVATE FAKE_CODEC_FAILS=1)
  elseif(variant STREQUAL "throws")
    target_compile_definitions(${target} PRIVATE FAKE_CODEC_THROWS=1)
  elseif(variant STREQUAL "noentry")
    target_compile_definitions(${target} PRIVATE FAKE_CODEC_NO_ENTRY_POINTS=1)
  endif()
  # A library that defines STB_GNU_UNIQUE symbols (static data of inline and template code in
  # the standard headers, such as the digit table behind std::to_string) is never unloaded by
  # dlclose. The loader's contract is that a library is gone after each call, so the fakes,
  # like every library loaded by name, are built without them.
  target_compile_options(${target} PRIVATE -fno-gnu-unique)
  # Linked with the entity model, as a real format library is.
  target_link_libraries(${target} PRIVATE model modelapi_headers ${CMAKE_DL_LIBS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${word}codec
    LIBRARY_OUTPUT_DIRECTORY ${FAKE_CODEC_ROOT}/built/${variant})
  foreach(scenario IN LISTS ARGN)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${FAKE_CODEC_ROOT}/${scenario}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${FAKE_CODEC_ROOT}/${scenario}/
      VERBATIM)
  endforeach()
  set(FAKE_CODEC_TARGETS ${FAKE_CODEC_TARGETS} ${target} PARENT_SCOPE)
endfunction()

# Scenarios:
#   all       the six libraries;
#   own       the system's own three (gdsii, dxf, gerber), as the real build has them;
#   nogdsii   all but gdsii;
#   failing, throwing, noentry
#             gdsii of that variant, the other five as usual.
set(OTHERS_THAN_GDSII nogdsii failing throwing noentry)
quillon_fake_codec(gdsii normal all own)
quillon_fake_codec(dxf normal all own ${OTHERS_THAN_GDSII})
quillon_fake_codec(gerber normal all own ${OTHERS_THAN_GDSII})
quillon_fake_codec(oasis normal all ${OTHERS_THAN_GDSII})
quillon_fake_codec(orcad normal all ${OTHERS_THAN_GDSII})
quillon_fake_codec(markup normal all ${OTHERS_THAN_GDSII})
quillon_fake_codec(gdsii fails failing)
quillon_fake_codec(gdsii throws throwing)
quillon_fake_codec(gdsii noentry noentry)

quillon_add_gtest(modelapi_loader_tests
  SOURCES loader_test.cpp loader_save_test.cpp
  LIBS modelapi_core platform_dynlib quillon_test_support ${CMAKE_DL_LIBS}
  LABELS headless)
target_compile_definitions(modelapi_loader_tests PRIVATE FAKE_CODEC_ROOT="${FAKE_CODEC_ROOT}")
add_dependencies(modelapi_loader_tests ${FAKE_CODEC_TARGETS})

# Nothing of the document library is linked in: only its headers, and the document's class
# declaration for the pointer the create entry point gives.
quillon_add_gtest(modelapi_library_tests
  SOURCES library_test.cpp
  LIBS modelapi_headers quillon_test_support ${CMAKE_DL_LIBS}
  LABELS headless)
target_include_directories(modelapi_library_tests PRIVATE ${PROJECT_SOURCE_DIR}/modelapi)
target_compile_definitions(modelapi_library_tests PRIVATE
  FAKE_CODEC_ROOT="${FAKE_CODEC_ROOT}" MODELAPI_LIBRARY="$<TARGET_FILE:modelapi>")
add_dependencies(modelapi_library_tests modelapi ${FAKE_CODEC_TARGETS})

add_test(NAME modelapi_exports
  COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:modelapi>
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.cmake)
set_tests_properties(modelapi_exports PROPERTIES LABELS headless)
