#pragma once
// The window classes a module registered go when the module is unloaded.

struct link_map;

namespace plat::detail {

// Removes every class whose procedure lies in the module's code.
void forgetClassesOfModule(const link_map* module);

}  // namespace plat::detail
