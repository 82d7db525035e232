// A module loaded by plat_modules_tests: exports by plain name, decorated name
// and ordinal, and answers questions about itself.
#include <cstring>
#include <string>

#include "plat/module.h"
#include "plat/window.h"

namespace {

plat::HMODULE attachedAs = nullptr;

int addNumbers(int a, int b) { return a + b; }
int decoratedAnswer() { return 42; }
int ordinalOnly() { return 7; }
plat::HMODULE selfHandle() { return attachedAs; }
plat::HMODULE handleFromAddress() { return plat::moduleFromAddress(reinterpret_cast<const void*>(&addNumbers)); }

// The module's own file, as the module itself learns it.
const char* ownPath() {
  static std::string path;
  path = plat::moduleFileName(handleFromAddress());
  return path.c_str();
}

// A window class whose windows answer WM_USER with the module's mark.
constexpr plat::LRESULT kWindowMark = 4242;
plat::LRESULT markWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_USER) return kWindowMark;
  return plat::defWindowProc(window, message, wParam, lParam);
}
plat::ATOM registerMarkClass(const char* name) {
  plat::WindowClass wc;
  wc.className = name;
  wc.windowProc = &markWindowProc;
  return plat::registerClass(wc);
}

plat::BOOL entry(plat::HMODULE self, plat::DWORD reason) {
  attachedAs = reason == plat::DLL_PROCESS_ATTACH ? self : nullptr;
  return 1;
}

}  // namespace

ZEV_MODULE_EXPORTS_WITH_ENTRY(entry,
    {"AddNumbers", nullptr, 1, addNumbers},
    {nullptr, "?DecoratedAnswer@@YGHXZ", 0, decoratedAnswer},
    {nullptr, nullptr, 3, ordinalOnly},
    {"SelfHandle", nullptr, 0, selfHandle},
    {"HandleFromAddress", nullptr, 0, handleFromAddress},
    {"OwnPath", nullptr, 0, ownPath},
    {"RegisterMarkClass", nullptr, 0, registerMarkClass});
