# zev_add_bench(NAME SOURCES ... [LIBS ...]): a Google Benchmark executable
# bench_<NAME>; each one measures the project and its peer on the same work.
# bench/support/BenchMedians.h gives them one main that prints the ratios.
function(zev_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(bench_${name} ${B_SOURCES})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(bench_${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
