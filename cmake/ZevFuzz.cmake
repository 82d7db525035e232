# zev_add_fuzz(NAME SOURCES ... [LIBS ...]): a libFuzzer target fuzz_<NAME>
# (clang only). Its seed corpus lives in fuzz/corpus/<NAME>/; every crash it
# finds becomes a regression input under tests/. The libraries it links carry
# coverage counters already (the fuzz build compiles everything with
# -fsanitize=fuzzer-no-link); every target plays sound on the null device.
function(zev_add_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/support/null_sound.cpp)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
endfunction()
