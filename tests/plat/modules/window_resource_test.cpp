// Resources the window features use: by name as well as by number, cursors
// and icons from .cur and .ico files, accelerator tables.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "module_test_support.h"
#include "plat/accelerators.h"
#include "plat/cursor.h"
#include "plat/gdi.h"
#include "plat/input.h"
#include "plat/queue.h"
#include "plat/resource.h"
#include "plat/window.h"

namespace {

using namespace module_test;
using namespace plat;

// Takes a bare name inside the test data folder. A file that can't be opened gives an empty
// string.
std::string fileBytes(const std::string& name) {
  std::ifstream file(std::string(PLAT_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(NamedResources, AreFoundByNameWithoutRegardToCase) {
  LoadedModule module("plat_test_module.dll");
  ASSERT_NE(module.get(), nullptr);
  const std::string palette = fileBytes("web.pal");
  // Guards the comparison below: an unreadable file would give an empty palette, which says
  // nothing about the resource.
  ASSERT_EQ(palette.size(), 48u);
  for (const char* name : {"IDR_WEB_PALETTE", "idr_web_palette"}) {
    const ResourceView view = findResource(module.get(), "PALETTE", name);
    ASSERT_TRUE(view) << name;
    EXPECT_EQ(view.text(), palette) << name;
  }
  EXPECT_EQ(findResource(module.get(), RT_RCDATA, "#5").text(), "inline") << "#5 is number 5";
  EXPECT_FALSE(findResource(module.get(), "PALETTE", "IDR_OTHER"));
  EXPECT_FALSE(findResource(module.get(), "ICON", "IDR_WEB_PALETTE")) << "a name belongs to its type";
  EXPECT_FALSE(findResource(module.get(), RT_CURSOR, 0u)) << "a named resource has no number";
}

// Pixels are stored row by row from the top, each as 0xAARRGGBB: (10, 10) in a picture 32 wide is
// element 330. Nothing checks the range, so the tests assert the picture's size before they call
// this.
uint32_t at(const CursorImage& image, int x, int y) { return image.argb[static_cast<size_t>(y) * image.width + x]; }

TEST(ModuleCursors, TheFingerCursorByNameWithItsHotSpot) {
  LoadedModule module("plat_test_module.dll");
  HCURSOR finger = loadCursor(module.get(), "IDC_FINGERCURSOR");
  ASSERT_NE(finger, nullptr);
  EXPECT_EQ(loadCursor(module.get(), "idc_fingercursor"), finger) << "loaded cursors are shared";
  EXPECT_NE(loadCursor(module.get(), 131u), nullptr) << "the same file by number";
  CursorImage image;
  ASSERT_TRUE(getCursorImage(finger, &image));
  ASSERT_EQ(image.width, 32);
  ASSERT_EQ(image.height, 32);
  EXPECT_EQ(image.hotSpot.x, 5);
  EXPECT_EQ(image.hotSpot.y, 2);
  EXPECT_EQ(at(image, 10, 10), 0xFFFF0000u) << "inside: opaque red";
  // The shift leaves the alpha byte alone; the colour beneath a transparent pixel is not checked.
  EXPECT_EQ(at(image, 0, 0) >> 24, 0u) << "outside: transparent by the mask";
  // This pixel and its right-hand neighbour below pin the edge of the shape to one column, which a
  // picture shifted or mirrored by a pixel would miss.
  EXPECT_EQ(at(image, 23, 27), 0xFFFF0000u);
  EXPECT_EQ(at(image, 24, 27) >> 24, 0u);
  // Destroying a shared cursor keeps it, as callers destroy what they loaded.
  EXPECT_TRUE(destroyCursor(finger));
  // The image can still be read after the destroy, which shows that the success reported above did
  // not release the shared cursor.
  EXPECT_TRUE(getCursorImage(finger, &image));
  EXPECT_TRUE(destroyCursor(loadCursor(nullptr, IDC_HAND))) << "system cursors stay too";
  EXPECT_EQ(loadCursor(module.get(), "IDC_MISSING"), nullptr);
  // Set, it is the current cursor a screen shows.
  HCURSOR previous = setCursor(finger);
  EXPECT_EQ(getCursor(), finger);
  // Puts back the cursor that was current before, so the test leaves no change behind.
  setCursor(previous);
}

TEST(ModuleIcons, TheNearestPictureOfTheFileAtTheSizeAsked) {
  LoadedModule module("plat_test_module.dll");
  HICON big = loadIcon(module.get(), 108u);
  ASSERT_NE(big, nullptr);
  CursorImage image;
  ASSERT_TRUE(getIconImage(big, &image));
  ASSERT_EQ(image.width, 32) << "the standard size";
  EXPECT_EQ(at(image, 3, 20), 0xFFFFFF00u) << "the 8-bit picture: yellow on the left";
  EXPECT_EQ(at(image, 20, 20) >> 24, 0u) << "transparent on the right";

  // Without LR_SHARED each call makes a handle of its own that the caller destroys, unlike
  // loadIcon above.
  HICON small = loadIconImage(module.get(), 108u, IMAGE_ICON, 16, 16, 0);
  ASSERT_NE(small, nullptr);
  ASSERT_TRUE(getIconImage(small, &image));
  ASSERT_EQ(image.width, 16);
  EXPECT_EQ(at(image, 4, 2), 0xFF00A000u) << "the 32-bit picture's own alpha: opaque green";
  EXPECT_EQ(at(image, 4, 12) >> 24, 0u) << "alpha 0 below";
  EXPECT_NE(loadIconImage(module.get(), 108u, IMAGE_ICON, 16, 16, 0), small) << "not shared: a handle each";
  EXPECT_TRUE(destroyIcon(small));
  EXPECT_FALSE(getIconImage(small, &image)) << "a destroyed handle is stale";
  EXPECT_FALSE(destroyIcon(small));
  // Size 0 with LR_DEFAULTSIZE means the standard size, here 32, and LR_SHARED gives back the very
  // handle that loadIcon returned.
  EXPECT_EQ(loadIconImage(module.get(), 108u, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE), big);

  // Drawn on a surface, the transparent part leaves what was there.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 40;
  // A negative height makes the rows run from the top down, so pixel (x, y) is element y * 40 + x
  // below.
  info.bmiHeader.biHeight = -40;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = createCompatibleDC(nullptr);
  HBITMAP bitmap = createDIBSection(dc, &info, DIB_RGB_COLORS, &bits);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(bitmap));
  // Sets every byte to 0x40, so an untouched pixel reads 0x404040 in its colour part.
  std::memset(bits, 0x40, 40 * 40 * 4);
  ASSERT_TRUE(drawIconEx(dc, 4, 4, big, 0, 0, 0, nullptr, DI_NORMAL));
  const auto* pixels = static_cast<const uint32_t*>(bits);
  // The icon's corner is at (4, 4), so surface pixel (6, 10) is icon pixel (2, 6), in the yellow
  // left half, and (30, 10) is icon pixel (26, 6), in the transparent right half. The mask drops
  // the top byte, which is not part of the colour.
  EXPECT_EQ(pixels[10 * 40 + 6] & 0xFFFFFF, 0xFFFF00u) << "drawn";
  EXPECT_EQ(pixels[10 * 40 + 30] & 0xFFFFFF, 0x404040u) << "left as it was";
  // The bitmap is taken out of the device context before it is deleted, as GDI requires. The
  // pixels belong to the bitmap, so they must not be read after that.
  selectObject(dc, old);
  deleteObject(bitmap);
  deleteDC(dc);
}

// Holds the wParam of each WM_COMMAND. It is global because a window procedure is a plain function
// with no place for a test's own data; each case clears it first.
std::vector<WPARAM> commands;
LRESULT commandProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) commands.push_back(wParam);
  return defWindowProc(hwnd, message, wParam, lParam);
}

TEST(Accelerators, TheTableOfTheResourcesGivesItsCommands) {
  LoadedModule module("plat_test_module.dll");
  HACCEL table = loadAccelerators(module.get(), 109u);
  ASSERT_NE(table, nullptr);
  // Loading the same table again gives the same handle, so it is shared like the cursors.
  EXPECT_EQ(loadAccelerators(module.get(), 109u), table);
  WindowClass wc;
  wc.className = "AcceleratorTarget";
  wc.windowProc = commandProc;
  registerClass(wc);
  HWND window = createWindow(0, "AcceleratorTarget", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Character entries match the character alone, so '/' gives 104 with or without Shift.
  // Virtual-key entries match on key down and need exactly their modifiers: F1 with Control gives
  // 200, but F1 alone or with Shift added gives nothing.
  struct Case {
    UINT message;
    WPARAM key;
    DWORD state;
    int command;  // 0: not translated
  } cases[] = {
      {WM_CHAR, '?', MK_SHIFT, 104},        // a character, whatever gave it
      {WM_CHAR, '/', 0, 104},
      {WM_CHAR, 'x', 0, 0},
      {WM_KEYDOWN, VK_F1, MK_CONTROL, 200},  // a virtual key with exactly its modifiers
      {WM_KEYDOWN, VK_F1, 0, 0},
      {WM_KEYDOWN, VK_F1, MK_CONTROL | MK_SHIFT, 0},
      {WM_KEYDOWN, 'R', 0, 201},
      {WM_CHAR, 'r', 0, 0},                  // a virtual-key entry is not a character
      {WM_KEYUP, 'R', 0, 0},
  };
  for (const Case& c : cases) {
    commands.clear();
    MSG msg;
    msg.hwnd = window;
    msg.message = c.message;
    msg.wParam = c.key;
    // The modifiers travel in the message itself, so the cases don't depend on keys really held
    // down.
    msg.inputState = c.state;
    EXPECT_EQ(translateAccelerator(window, table, &msg) != 0, c.command != 0) << c.message << " " << c.key;
    if (c.command) {
      ASSERT_EQ(commands.size(), 1u);
      // The low word is the command and the high word is 1 for an accelerator: Control+F1 arrives
      // as 0x000100C8, command 200.
      EXPECT_EQ(loWord(commands[0]), c.command);
      EXPECT_EQ(hiWord(commands[0]), 1) << "from an accelerator";
    } else {
      EXPECT_TRUE(commands.empty());
    }
  }
  const ACCEL own[] = {{FVIRTKEY | FALT, 'X', 7}};
  HACCEL mine = createAcceleratorTable(own, 1);
  MSG alt;
  // With Alt held, a key arrives as WM_SYSKEYDOWN instead of WM_KEYDOWN, so the translation has to
  // accept that message too.
  alt.message = WM_SYSKEYDOWN;
  alt.wParam = 'X';
  alt.inputState = MK_ALT;
  EXPECT_TRUE(translateAccelerator(window, mine, &alt));
  EXPECT_TRUE(destroyAcceleratorTable(mine));
  EXPECT_FALSE(translateAccelerator(window, mine, &alt)) << "a destroyed table is stale";
  // The two kinds of table differ here: one made by createAcceleratorTable is gone once destroyed,
  // while destroying a loaded one merely reports success.
  EXPECT_TRUE(destroyAcceleratorTable(table)) << "a loaded table stays";
  EXPECT_EQ(loadAccelerators(module.get(), 110u), nullptr);
  destroyWindow(window);
}

}  // namespace
