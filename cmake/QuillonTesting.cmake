# quillon_add_gtest(<name> SOURCES ... [LIBS ...] LABELS headless|gui [tsan] [WXMAIN])
# Builds a GoogleTest executable and registers every test it holds with CTest under the labels.
# tsan marks the tests that make test-tsan builds and runs under ThreadSanitizer.
# WXMAIN links the window-test main of tests/support/wx (the toolkit started, dialogs refused,
# an event loop active) in place of gtest_main, and registers the executable as one CTest test.
# ONE_PROCESS lists test suites whose tests share costly suite set-up (SetUpTestSuite): each runs
# as one CTest test of its name, all its tests in one process, and is left out of the discovery.
# SCREENSHOTS (with WXMAIN) lists the GoogleTest patterns of the tests that also leave a picture
# for a person to look at: they run as the CTest test <name>_screenshots, labelled screenshot as
# well, and the executable's own CTest test leaves them out.
find_package(GTest REQUIRED)
include(GoogleTest)

function(quillon_add_gtest name)
  cmake_parse_arguments(ARG "WXMAIN" "" "SOURCES;LIBS;LABELS;ONE_PROCESS;SCREENSHOTS" ${ARGN})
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
  # Test code is most of what the build compiles: in the normal build it is optimised lightly
  # and keeps line tables only, which halves its compile time; what it tests keeps the build's
  # own flags. (At -O1 GCC 12 reports out-of-bounds and overflowing copies inside libstdc++'s
  # std::string that are not there.)
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1 -Wno-array-bounds -Wno-stringop-overflow>)
  if(ARG_WXMAIN)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quillon_wx_test_main)
    # One CTest test for the whole executable: each process starts the toolkit and the window
    # system connection once, which costs about a second; the tests inside take milliseconds.
    if(ARG_SCREENSHOTS)
      list(JOIN ARG_SCREENSHOTS ":" shots)
      add_test(NAME ${name} COMMAND ${name} --gtest_filter=-${shots})
      add_test(NAME ${name}_screenshots COMMAND ${name} --gtest_filter=${shots})
      set_tests_properties(${name}_screenshots PROPERTIES LABELS "${ARG_LABELS};screenshot")
    else()
      add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    return()
  endif()
  if(ARG_SCREENSHOTS)
    message(FATAL_ERROR "quillon_add_gtest(${name}): SCREENSHOTS needs WXMAIN")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  set(one_process "")
  foreach(suite IN LISTS ARG_ONE_PROCESS)
    add_test(NAME ${suite} COMMAND ${name} --gtest_filter=${suite}.*)
    set_tests_properties(${suite} PROPERTIES LABELS "${ARG_LABELS}")
    list(APPEND one_process "${suite}.*")
  endforeach()
  set(filter "")
  if(one_process)
    list(JOIN one_process ":" patterns)
    set(filter TEST_FILTER "-${patterns}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_LIST ${name}_TESTS
    ${filter})
  # The labels are set by a script that ctest runs after the discovery's own: a list of labels
  # does not survive the discovery's argument passing.
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_script}
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()
