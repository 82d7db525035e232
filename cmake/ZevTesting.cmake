# zev_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [WHOLE_TIMEOUT s] [COST n] [ONE_CASE])
# One GoogleTest executable per area; every case is listed to ctest with the
# given labels (unit, integration, slow). Cases are discovered when ctest runs,
# so building never runs a test. tests/support/TestEnvironment.cpp gives every
# test program its environment (headless display, null sound, the trees).
# Each program is also run whole, all its cases in one process, as the test
# NAME.whole (label whole): state one case leaves behind for the next is a
# fault that one case a process hides (ONE_CASE: a program of one case,
# whose whole run would only play it twice at once). COST starts a program's
# cases early (ctest runs the costliest first): a clean clone has no timings
# of its own, and a case of minutes started last would end the suite minutes
# late.
function(zev_add_test name)
  cmake_parse_arguments(T "ONE_CASE" "TIMEOUT;WHOLE_TIMEOUT;COST" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT T_WHOLE_TIMEOUT)
    set(T_WHOLE_TIMEOUT 900)
  endif()
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_compile_definitions(${name} PRIVATE
    ZEV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZEV_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Helpers every area may share (tests/support/*.h).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} COST ${T_COST})
  if(T_ONE_CASE)
    return()
  endif()
  add_test(NAME ${name}.whole COMMAND ${name} --gtest_brief=1)
  # Started before the single cases (a high cost), so the longest of them
  # overlaps the rest of the suite instead of ending it.
  set_tests_properties(${name}.whole PROPERTIES LABELS "${T_LABELS};whole" TIMEOUT ${T_WHOLE_TIMEOUT} COST 1000)
endfunction()

# zev_add_portable_test(PROGRAM FILTER): the cases of PROGRAM that FILTER
# picks, run once more with ZEV_PORTABLE_CODE=1 as the test PROGRAM.portable
# (label portable). The paths chosen by the processor's optional instruction
# sets are all a machine that has them would test otherwise; this holds the
# portable paths most processors take to the same expectations and goldens.
function(zev_add_portable_test program filter)
  add_test(NAME ${program}.portable COMMAND ${program} --gtest_brief=1 --gtest_filter=${filter})
  set_tests_properties(${program}.portable PROPERTIES LABELS portable ENVIRONMENT ZEV_PORTABLE_CODE=1 TIMEOUT 300)
endfunction()
