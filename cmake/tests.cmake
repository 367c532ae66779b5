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
# The cases are listed by tests/script_cases.py, the one reader of the .t format; a file it
# cannot read stops the configuration. Any change to a .t file or to the reader lists the
# cases again, so a case added to an existing file is registered by the next build.
file(GLOB_RECURSE WICK_SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scripts/*.t)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${WICK_SCRIPT_TESTS} ${CMAKE_SOURCE_DIR}/tests/script_cases.py)
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/script_cases.py cmake
          ${CMAKE_SOURCE_DIR}/tests/scripts ${CMAKE_BINARY_DIR}/script_cases.cmake
          ${CMAKE_SOURCE_DIR}/tests/run_script_test.py
  RESULT_VARIABLE listed ERROR_VARIABLE listing_error)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "the script tests cannot be listed: ${listing_error}")
endif()
include(${CMAKE_BINARY_DIR}/script_cases.cmake)

# Robustness of the compiler: a few hundred mutants of the compile corpus under wick -c,
# none of which may crash, hang or end without a report.
add_test(NAME fuzz/compile
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fuzz_compile.py
                 $<TARGET_FILE:wick> ${CMAKE_SOURCE_DIR}/tests/scripts/compile)
set_tests_properties(fuzz/compile PROPERTIES TIMEOUT 900)
add_test(NAME fuzz/run COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fuzz_run.py $<TARGET_FILE:wick> ${CMAKE_SOURCE_DIR}/tests/scripts --count 1500 --jobs 4)
add_test(NAME fuzz/pack COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fuzz_pack.py $<TARGET_FILE:wick> --seconds 5)
add_test(NAME fuzz/regex COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fuzz_regex.py $<TARGET_FILE:wick> --seconds 10)

# The manual page reads cleanly and documents every switch of the usage text; an install
# below a temporary DESTDIR holds the whole tree, runs, and uninstalls without a trace.
add_test(NAME install/manual
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/man_page.py
                 $<TARGET_FILE:wick> ${CMAKE_SOURCE_DIR}/docs/wick.1)
add_test(NAME install/tree
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/install_test.py
                 ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
# The layer order: every #include of src/ and tools/ must be an arrow src/layers.txt allows.
add_test(NAME layers/includes
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/check_layers.py ${CMAKE_SOURCE_DIR})

# dbm files across runs: survival of 10^5 pairs, a kill after the stores, read-only
# files, the creation mode, and files written by a reader of the format of the test's own.
foreach(case survival sigkill readonly mode format)
  add_test(NAME dbm/${case}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dbm_files.py $<TARGET_FILE:wick> ${case})
  set_tests_properties(dbm/${case} PROPERTIES TIMEOUT 300)
endforeach()
# Random pictures and values through write: no crash, hang, panic or leak.
add_test(NAME fuzz/format COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fuzz_format.py $<TARGET_FILE:wick> --seconds 5 --jobs 2)
# Random pictures filled by wick and by a second reading of the filling rules: the same text.
add_test(NAME fuzz/format_model COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fuzz_format_model.py $<TARGET_FILE:wick> --seconds 5 --jobs 2)
# The palmtop sample, run from its key script: its pictures match the stored ones dot for dot.
add_test(NAME pal/sample
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/pal_sample.py
                 $<TARGET_FILE:wick> ${CMAKE_SOURCE_DIR}/docs/samples)
set_tests_properties(pal/sample PROPERTIES TIMEOUT 120)
# Random palmtop calls with edge arguments: no crash, hang or sanitizer report.
add_test(NAME fuzz/pal COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fuzz_pal.py $<TARGET_FILE:wick> --seconds 5)
set_tests_properties(fuzz/pal PROPERTIES TIMEOUT 120)
