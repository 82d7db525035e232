# zev_add_resources(TARGET SCRIPT): compiles the resource script SCRIPT (path
# relative to the calling folder) with tools/rc (zevrc) and embeds the blob in
# TARGET's ELF section ".zevres", where plat's resource calls find it
# (plat/include/plat/resource.h). The blob is pulled in by a generated source
# with .incbin, so no tool touches the linked file afterwards. One script per
# target; files the script names are tracked through a depfile.
function(zev_add_resources target script)
  get_filename_component(script_path "${script}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/zevres")
  set(blob "${out_dir}/${target}.zevres")
  set(depfile "${out_dir}/${target}.zevres.d")
  set(embed "${out_dir}/${target}_zevres.cpp")
  file(MAKE_DIRECTORY "${out_dir}")
  add_custom_command(OUTPUT "${blob}"
    COMMAND zevrc "${script_path}" "${blob}" --depfile "${depfile}"
    DEPENDS zevrc "${script_path}"
    DEPFILE "${depfile}"
    COMMENT "Compiling resource script ${script} for ${target}"
    VERBATIM)
  add_custom_target(${target}_zevres DEPENDS "${blob}")
  file(CONFIGURE OUTPUT "${embed}" CONTENT
"// Made by zev_add_resources: the resource blob of ${target}, in a section of its own.
__asm__(\".pushsection .zevres,\\\"\\\",@progbits\\n\"
        \".incbin \\\"${blob}\\\"\\n\"
        \".popsection\\n\");
")
  target_sources(${target} PRIVATE "${embed}")
  set_source_files_properties("${embed}" TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${blob}")
  add_dependencies(${target} ${target}_zevres)
endfunction()

# zev_export_program_table(TARGET): makes a program's zev_module_exports table
# visible to plat::getProcAddress(nullptr, ...) (see plat/include/plat/module.h).
function(zev_export_program_table target)
  target_link_options(${target} PRIVATE "-Wl,--export-dynamic-symbol=zev_module_exports")
endfunction()
