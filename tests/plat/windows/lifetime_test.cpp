// Classes, creation and destruction, subclassing, fields.

#include <gtest/gtest.h>

#include <stdexcept>

#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "recording_window.h"

namespace {

using namespace plat;

const std::vector<UINT> kLifeMessages{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY};

// registerClass answers 0 on failure. The class table compares names without regard to case, and a
// class can be removed only once its last window is gone.
TEST(WindowClasses, ASecondRegistrationOfANameFailsWhateverItsCase) {
  WindowClass wc;
  wc.className = "ClassOnce";
  wc.windowProc = test::recordingProc;
  EXPECT_NE(registerClass(wc), 0);
  wc.className = "CLASSONCE";
  EXPECT_EQ(registerClass(wc), 0);
  // The name is a new one, so the missing procedure is the one thing that can make this
  // registration fail.
  WindowClass noProc;
  noProc.className = "ClassWithoutProc";
  EXPECT_EQ(registerClass(noProc), 0);

  HWND window = test::makeTopLevel("classonce");
  ASSERT_NE(window, nullptr) << "looked up without regard to case";
  EXPECT_FALSE(unregisterClass("ClassOnce", nullptr)) << "a window of it still exists";
  destroyWindow(window);
  EXPECT_TRUE(unregisterClass("ClassOnce", nullptr));
  // The name is really gone: creation by it fails after the class was removed.
  EXPECT_EQ(test::makeTopLevel("ClassOnce"), nullptr);
}

// Keeps the parts of CREATESTRUCT the test compares. The structure is there for the length of the
// message only, so the class name is copied into a string instead of being kept as a pointer.
struct CreateSeen {
  void* params = nullptr;
  int cx = 0;
  std::string className;
};
// Written by createProc on each WM_CREATE and read once createWindow has returned, which works
// because the message is sent during the call.
CreateSeen createSeen;

// Logs a message before acting on it, so that a refused creation is in the log as well. A create
// parameter of -1 is the test's signal to refuse: WM_CREATE is then answered with -1.
LRESULT createProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  test::MessageLog::instance().add(hwnd, message, wParam, lParam);
  if (message == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    createSeen = CreateSeen{cs->createParams, cs->cx, cs->className};
    if (cs->createParams == reinterpret_cast<void*>(static_cast<intptr_t>(-1))) return -1;
  }
  return defWindowProc(hwnd, message, wParam, lParam);
}

TEST(WindowLifetime, CreateSendsItsMessagesAtOnceWithTheCreateParameters) {
  test::ensureClass("LifeCreate", createProc);
  test::MessageLog::instance().clear();
  int marker = 0;
  HWND window = createWindow(0, "LifeCreate", "t", WS_VISIBLE, 5, 6, 70, 40, nullptr, nullptr, nullptr, &marker);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(createSeen.params, &marker);
  EXPECT_EQ(createSeen.cx, 70);
  EXPECT_EQ(createSeen.className, "LifeCreate");
  // Nothing pumps messages between createWindow and this check, so the four must have been sent
  // from inside the call. Creation tells the size before the place.
  EXPECT_EQ(test::MessageLog::instance().codes(window, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  destroyWindow(window);

  test::MessageLog::instance().clear();
  HWND refused = createWindow(0, "LifeCreate", "t", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
  EXPECT_EQ(refused, nullptr) << "WM_CREATE answering -1 fails the creation";
  // createWindow handed back no handle, so the failed window is reached through the last log
  // entry, which must also show a handle that is already stale.
  ASSERT_FALSE(test::MessageLog::instance().all().empty());
  EXPECT_EQ(test::MessageLog::instance().all().back().message, WM_NCDESTROY) << "and the window is destroyed";
  EXPECT_FALSE(isWindow(test::MessageLog::instance().all().back().hwnd));
}

// Logs first and then throws on WM_CREATE, so the exception has to travel through the window code
// to whoever asked for the window.
LRESULT raisingCreateProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  test::MessageLog::instance().add(hwnd, message, wParam, lParam);
  if (message == WM_CREATE) throw std::runtime_error("cannot create");
  return defWindowProc(hwnd, message, wParam, lParam);
}

TEST(WindowLifetime, ARaisingCreateLeavesNoHalfMadeWindow) {
  test::ensureClass("LifeRaisingCreate", raisingCreateProc);
  test::MessageLog::instance().clear();
  // The exception must reach the caller unchanged in type, and only after the half-made window was
  // destroyed. WM_NCDESTROY as the last log entry shows that the cleanup ran.
  EXPECT_THROW(test::makeTopLevel("LifeRaisingCreate"), std::runtime_error);
  EXPECT_EQ(findWindow("LifeRaisingCreate", ""), nullptr);
  const auto log = test::MessageLog::instance().all();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().message, WM_NCDESTROY);
  // A second proof that the cleanup is complete, since a class cannot be unregistered while a
  // window of it exists.
  EXPECT_TRUE(unregisterClass("LifeRaisingCreate", nullptr)) << "no window of the class is left";
}

TEST(WindowLifetime, DestroyGoesChildrenFirstAndLeavesEveryHandleStale) {
  test::ensureClass("LifeTree");
  HWND parent = test::makeTopLevel("LifeTree");
  HWND first = test::makeChild("LifeTree", parent, 0, 0, 10, 10);
  HWND grandchild = test::makeChild("LifeTree", first, 0, 0, 5, 5);
  HWND second = test::makeChild("LifeTree", parent, 10, 0, 10, 10);
  // The tree stands: parent holds first and second, and first holds grandchild. The log is emptied
  // so that it starts with the destruction.
  test::MessageLog::instance().clear();

  ASSERT_TRUE(destroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> order;
  // Other messages may lie between these two, so they are filtered out and the handles kept beside
  // the codes.
  for (const auto& e : test::MessageLog::instance().all())
    if (e.message == WM_DESTROY || e.message == WM_NCDESTROY) order.emplace_back(e.hwnd, e.message);
  // Each window gets both messages before the next one starts, siblings go in the order they were
  // made, and the parent comes last. A WM_DESTROY handler can therefore not count on its child
  // windows still being there.
  const std::vector<std::pair<HWND, UINT>> expected{
      {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {first, WM_DESTROY}, {first, WM_NCDESTROY},
      {second, WM_DESTROY},     {second, WM_NCDESTROY},     {parent, WM_DESTROY}, {parent, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  // A stale handle must make calls fail and not act a second time, for the children as much as for
  // the window named in the call.
  for (HWND hwnd : {parent, first, grandchild, second}) {
    EXPECT_FALSE(isWindow(hwnd));
    EXPECT_FALSE(postMessage(hwnd, WM_USER, 0, 0));
    EXPECT_FALSE(destroyWindow(hwnd));
  }
  HWND fresh = test::makeTopLevel("LifeTree");
  for (HWND hwnd : {parent, first, grandchild, second}) EXPECT_NE(fresh, hwnd) << "handles are never reused";
  destroyWindow(fresh);
}

// An object owned by its window, deleted when the window goes.
struct SelfDestroying {
  int destroyMessages = 0;
  // A window procedure is a plain function, so this is static and fetches its object from the user
  // data each time. The messages of creation arrive before the test has stored the pointer; self
  // is null then, and they must stay in the default branch, which does not use it.
  static LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<SelfDestroying*>(getWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (message) {
      case WM_LBUTTONDOWN:
        // This call sends WM_DESTROY and WM_NCDESTROY back into this same function before it
        // returns, so the object is deleted by the time the next line runs.
        destroyWindow(hwnd);
        return 0;  // the window and the object are gone: touch nothing
      case WM_DESTROY:
        // Writing to the object here needs it to be alive still; it goes with WM_NCDESTROY and not
        // before.
        ++self->destroyMessages;
        ++total;
        destroyWindow(hwnd);  // again, from inside its own destruction
        return 0;
      case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window receives, so no later call can read the
        // dangling pointer in the user data.
        delete self;
        return 0;
      default:
        return defWindowProc(hwnd, message, wParam, lParam);
    }
  }
  // Static so that it outlives the object: the test reads the count after the deletion. It is
  // shared by all objects and has to be reset before use.
  static inline int total = 0;
};

TEST(WindowLifetime, AWindowMayDestroyItselfFromItsOwnProcedure) {
  test::ensureClass("LifeSelf", SelfDestroying::proc);
  SelfDestroying::total = 0;
  HWND window = test::makeTopLevel("LifeSelf");
  // From here on the window owns the object, and WM_NCDESTROY frees it.
  setWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new SelfDestroying));
  ASSERT_TRUE(postMessage(window, WM_LBUTTONDOWN, 0, 0));
  ASSERT_TRUE(postMessage(window, WM_USER, 0, 0));  // queued behind: dropped with the window
  test::drainQueue();
  EXPECT_FALSE(isWindow(window));
  EXPECT_EQ(SelfDestroying::total, 1) << "a second destroy during destruction sends nothing";
}

// Subclassing: each layer tags the answer and passes on to the one before.
WNDPROC baseOfFirst = nullptr;
// A layer passes every message to its base, so the base must be known before a message comes
// through. The test stores each one from the hooking call's answer before it sends anything.
WNDPROC baseOfSecond = nullptr;
LRESULT baseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return 1;
  return defWindowProc(hwnd, message, wParam, lParam);
}
LRESULT firstLayer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The layer below answers first and this one then appends a decimal digit. The base's 1 becomes
  // 1 * 10 + 2 = 12, and the second layer makes it 12 * 10 + 3 = 123, so the digits record the
  // order of the chain.
  const LRESULT below = callWindowProc(baseOfFirst, hwnd, message, wParam, lParam);
  return message == WM_USER ? below * 10 + 2 : below;
}
LRESULT secondLayer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT below = callWindowProc(baseOfSecond, hwnd, message, wParam, lParam);
  return message == WM_USER ? below * 10 + 3 : below;
}

TEST(Subclassing, EachLayerReplacesTheProcedureAndCallsThePreviousOne) {
  test::ensureClass("LifeSubclass", baseProc);
  HWND window = test::makeTopLevel("LifeSubclass");
  EXPECT_EQ(sendMessage(window, WM_USER, 0, 0), 1);
  baseOfFirst = setWindowProc(window, firstLayer);
  EXPECT_EQ(baseOfFirst, &baseProc);
  // GWLP_WNDPROC is the other way to replace the procedure. It has to return the previous one just
  // as setWindowProc does, or the chain would break here.
  baseOfSecond = reinterpret_cast<WNDPROC>(setWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(secondLayer)));
  EXPECT_EQ(baseOfSecond, &firstLayer);
  EXPECT_EQ(sendMessage(window, WM_USER, 0, 0), 123) << "outermost layer first, the base last";
  MSG msg;
  // A posted message has to pass through the same chain when it is dispatched. Peeking for WM_USER
  // alone keeps other messages out of the check.
  ASSERT_TRUE(postMessage(window, WM_USER, 0, 0));
  while (peekMessage(&msg, window, WM_USER, WM_USER, PM_REMOVE)) EXPECT_EQ(dispatchMessage(&msg), 123);
  // Setting the base directly drops both layers in one step, and the answer is the outermost
  // procedure, the one that was current.
  EXPECT_EQ(setWindowProc(window, baseOfFirst), &secondLayer);
  EXPECT_EQ(sendMessage(window, WM_USER, 0, 0), 1) << "unhooking restores the base";
  destroyWindow(window);
}

TEST(WindowFields, UserDataAndExtraSlotsHoldPointers) {
  test::ensureClass("LifeFields", test::recordingProc, 0, 4);
  HWND window = test::makeTopLevel("LifeFields");
  int object = 0;
  const auto pointer = reinterpret_cast<LONG_PTR>(&object);
  struct Case {
    int index;
    bool stored;
  };
  // With an extra size of 4, index 0 is the only slot: 4 lies past the end and 2 falls inside the
  // slot. Slot 0 must hold a whole pointer, also where pointers are wider than 4 bytes.
  const Case cases[] = {{GWLP_USERDATA, true}, {0, true}, {4, false}, {2, false}, {-100, false}};
  for (const auto& c : cases) {
    // The answer is the value held before, 0 for a field not yet written. A refused index answers
    // 0 too, so it is the read after it that tells the cases apart.
    EXPECT_EQ(setWindowLongPtr(window, c.index, pointer), 0) << c.index;
    EXPECT_EQ(getWindowLongPtr(window, c.index), c.stored ? pointer : 0) << c.index;
  }
  // Read once more after the refused writes, which must not have spilled into a valid field.
  EXPECT_EQ(getWindowLongPtr(window, GWLP_USERDATA), pointer);
  destroyWindow(window);
  EXPECT_EQ(getWindowLongPtr(window, GWLP_USERDATA), 0) << "a stale window has no fields";
}

TEST(WindowRelations, FindEnumerateAndOwnerThread) {
  test::ensureClass("LifeRelations");
  HWND top = createWindow(0, "LifeRelations", "Main frame", 0, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND a = test::makeChild("LifeRelations", top, 0, 0, 5, 5, 11);
  HWND a1 = test::makeChild("LifeRelations", a, 0, 0, 2, 2, 12);
  HWND b = test::makeChild("LifeRelations", top, 5, 0, 5, 5, 13);
  std::vector<HWND> seen;
  // The walk goes depth first: a, then its child a1, then b, although b is a direct child of top
  // and a1 is not. Returning true asks for the next one.
  enumChildWindows(top, [&](HWND hwnd) {
    seen.push_back(hwnd);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b})) << "all descendants, parents before children";
  EXPECT_EQ(findWindow("liferelations", ""), top);
  EXPECT_EQ(findWindow("", "Main frame"), top);
  EXPECT_EQ(findWindow("LifeRelations", "Other"), nullptr);
  EXPECT_EQ(findWindow("QLT:ADCONTROL", ""), nullptr);
  EXPECT_EQ(getParent(a1), a);
  EXPECT_EQ(getParent(top), nullptr);
  // The number is the child id given to makeChild, and the search starts from the direct parent.
  EXPECT_EQ(getDlgItem(top, 13), b);
  EXPECT_EQ(getWindowThreadId(a1), currentThreadId());
  EXPECT_TRUE(setWindowText(top, "Renamed"));
  EXPECT_EQ(getWindowText(top), "Renamed");
  destroyWindow(top);
  // Only top was destroyed by name. The window a1, two levels below, went with it, so its handle
  // has no owner thread any more and answers 0.
  EXPECT_EQ(getWindowThreadId(a1), 0u);
  EXPECT_EQ(findWindow("LifeRelations", ""), nullptr);
}

}  // namespace
