#pragma once
// The web cache's folder: private to the user, never a shared temporary
// folder with a predictable name.

#include <string>

namespace html {

// $XDG_CACHE_HOME/zev/WebCache, else $HOME/.cache/zev/WebCache; empty when
// neither variable holds an absolute path.
std::string DefaultWebCacheFolder();

// Makes the folder and its missing parents (new ones mode 0700) and checks
// that it is a real folder of this user, closing it to others when needed.
// False when it cannot be used; the cache is then left off.
bool PrepareCacheFolder(const std::string& folder);

}  // namespace html
