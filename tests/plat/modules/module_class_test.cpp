// Window classes registered by a loaded module: they go with the module, and
// a name already taken with another procedure is refused where it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_test_support.h"
#include "plat/module.h"
#include "plat/queue.h"
#include "plat/trace.h"
#include "plat/window.h"

namespace {

using namespace module_test;
using RegisterMarkClass = plat::ATOM (*)(const char*);

// The function found lives in the module's code, so it may be called only while that module is
// loaded.
RegisterMarkClass registrarOf(const LoadedModule& module) {
  return procAs<RegisterMarkClass>(plat::getProcAddress(module.get(), "RegisterMarkClass"));
}

// The trace lines written while it lives.
class TraceCapture {
 public:
  // The sink stores a copy of each line, since a view need not outlive the call. Setting it hands
  // back the sink before it, which the destructor restores, so captures must end in the reverse
  // order of their start.
  TraceCapture() : previous_(plat::setTraceSink([this](std::string_view line) { lines_.emplace_back(line); })) {}
  ~TraceCapture() { plat::setTraceSink(previous_); }
  bool mentions(const std::string& text) const {
    for (const auto& line : lines_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  // Declared before previous_, whose initialiser installs the sink, so the list already exists
  // when the first line arrives.
  std::vector<std::string> lines_;
  plat::TraceSink previous_;
};

plat::LRESULT programProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  return plat::defWindowProc(window, message, wParam, lParam);
}

TEST(ModuleWindowClasses, AModulesClassesGoWhenItIsUnloadedSoALaterLoadRegistersItsOwn) {
  const char* name = "PlatModuleMarkWindow";
  {
    LoadedModule first("plat_test_module.so");
    ASSERT_NE(first.get(), nullptr);
    ASSERT_NE(registrarOf(first)(name), 0);
    EXPECT_TRUE(plat::getClassInfo(name, nullptr));
  }
  EXPECT_FALSE(plat::getClassInfo(name, nullptr)) << "the class outlived the code of its procedure";
  LoadedModule again("plat_test_module.so");
  ASSERT_NE(again.get(), nullptr);
  ASSERT_NE(registrarOf(again)(name), 0) << "the loaded-again module could not register its class";
  plat::HWND window = plat::createWindow(0, name, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // The answer comes from the module's procedure, which shows that the class points into the code
  // loaded now.
  EXPECT_EQ(plat::sendMessage(window, plat::WM_USER, 0, 0), 4242);
  // The window goes before the module does, as its procedure is in the module's code.
  plat::destroyWindow(window);
}

TEST(ModuleWindowClasses, ANameTakenWithAnotherProcedureIsRefusedAndTraced) {
  const std::string name = "PlatTakenClassName";
  plat::WindowClass mine;
  mine.className = name;
  mine.windowProc = &programProc;
  ASSERT_NE(plat::registerClass(mine), 0);
  LoadedModule module("plat_test_module.so");
  ASSERT_NE(module.get(), nullptr);
  {
    // Each attempt has a capture of its own, so the line traced for the first refusal cannot count
    // in the second.
    TraceCapture trace;
    EXPECT_EQ(registrarOf(module)(name.c_str()), 0);
    EXPECT_TRUE(trace.mentions(name)) << "the refusal went unseen";
  }
  {
    TraceCapture trace;
    EXPECT_EQ(plat::registerClass(mine), 0) << "a name is registered once";
    EXPECT_FALSE(trace.mentions(name)) << "the same procedure again is a harmless repeat";
  }
  // This class belongs to the program, so it is unregistered by hand to free the name.
  EXPECT_TRUE(plat::unregisterClass(name, nullptr));
}

}  // namespace
