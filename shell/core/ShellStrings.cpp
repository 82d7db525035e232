#include "core/ShellStrings.h"

#include <cerrno>

#include "core/LanguageResources.h"

namespace shell {

// Texts are often looked up for the message box that reports a failed call
// (kind 4 shows errno), so the look-up leaves errno as it found it.
std::string LoadShellString(plat::UINT id) {
  const int savedErrno = errno;
  std::string text = LanguageResources::Current()->LoadString(id);
  errno = savedErrno;
  return text;
}

}  // namespace shell
