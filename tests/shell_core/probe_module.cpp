// A library for the loader tests: it only has to load.
extern "C" int shell_core_probe_module() { return 7; }
