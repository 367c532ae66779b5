# Unit tests (GoogleTest) for the internals that are the point, and script tests: every
# case of every tests/scripts/**/*.t file is its own CTest test, so the closing line of a
# run counts cases.
find_package(GTest REQUIRED)
file(GLOB_RECURSE WICK_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
if(WICK_UNIT_TESTS)
  add_executable(unit_tests ${WICK_UNIT_TESTS})
  target_link_libraries(unit_tests PRIVATE wickcore GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(unit_tests TEST_PREFIX "unit/" DISCOVERY_TIMEOUT 60)
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB_RECURSE WICK_SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scripts/*.t)
foreach(file ${WICK_SCRIPT_TESTS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests/scripts ${file})
  string(REGEX REPLACE "\\.t$" "" group ${rel})
  file(STRINGS ${file} cases REGEX "^=== ")
  foreach(line ${cases})
    string(REGEX REPLACE "^=== *" "" case ${line})
    string(STRIP "${case}" case)
    add_test(NAME "script/${group}/${case}"
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/run_script_test.py
                     $<TARGET_FILE:wick> ${file} ${case})
    set_tests_properties("script/${group}/${case}" PROPERTIES TIMEOUT 60)
  endforeach()
endforeach()

# Robustness of the compiler: a few hundred mutants of the compile corpus under wick -c,
# none of which may crash, hang or end without a report.
add_test(NAME fuzz/compile
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fuzz_compile.py
                 $<TARGET_FILE:wick> ${CMAKE_SOURCE_DIR}/tests/scripts/compile)
set_tests_properties(fuzz/compile PROPERTIES TIMEOUT 900)
add_test(NAME fuzz/run COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fuzz_run.py $<TARGET_FILE:wick> ${CMAKE_SOURCE_DIR}/tests/scripts --count 1500 --jobs 4)
add_test(NAME fuzz/regex COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fuzz_regex.py $<TARGET_FILE:wick> --seconds 10)
