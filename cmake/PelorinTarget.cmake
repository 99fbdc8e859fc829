# Warning flags for the project's own targets; third-party headers come in as system headers.
function(pelorin_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wno-missing-field-initializers)
  if(PELORIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A GoogleTest executable whose tests are registered with CTest one by one. PELORIN_TEST_COST,
# set in a folder of long tests, is their rough length in seconds: ctest starts costly tests
# first, and without the timings of an earlier run (a fresh clone, as in CI) it would start them
# where they were declared, near the end, and finish on them alone.
function(pelorin_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  pelorin_target_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(properties)
  if(PELORIN_TEST_COST)
    list(APPEND properties COST ${PELORIN_TEST_COST})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
