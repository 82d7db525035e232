# zev_add_module(NAME SOURCES ...): a library that the shell loads at run time
# (Zantor.so, ZEVauth.so, Vimbo.so): no "lib" prefix, hidden symbols by default,
# every export made visible on purpose.
function(zev_add_module name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # Every symbol must resolve at link time, except under clang's sanitizers,
  # whose run time lives in the program and leaves modules with open references.
  if(NOT (ZEV_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
