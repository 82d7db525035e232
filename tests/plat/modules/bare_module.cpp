// A module with neither export table nor resources.
extern "C" int plat_bare_module_hidden() { return 1; }
