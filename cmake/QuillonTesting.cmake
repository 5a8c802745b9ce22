# quillon_add_gtest(<name> SOURCES ... [LIBS ...] LABELS headless|gui [tsan])
# Builds a GoogleTest executable and registers every test it holds with CTest under the labels.
# tsan marks the tests that make test-tsan builds and runs under ThreadSanitizer.
find_package(GTest REQUIRED)
include(GoogleTest)

function(quillon_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "quillon_add_gtest(${name}): SOURCES is required")
  endif()
  if(NOT ARG_LABELS)
    message(FATAL_ERROR "quillon_add_gtest(${name}): LABELS is required (headless or gui)")
  endif()
  foreach(label IN LISTS ARG_LABELS)
    if(NOT label STREQUAL "headless" AND NOT label STREQUAL "gui" AND NOT label STREQUAL "tsan")
      message(FATAL_ERROR "quillon_add_gtest(${name}): unknown label '${label}'")
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_LIST ${name}_TESTS)
  # The labels are set by a script that ctest runs after the discovery's own: a list of labels
  # does not survive the discovery's argument passing.
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_script}
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()
