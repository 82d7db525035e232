// Templates: their size and their controls' places in pixels from dialog
// units, the control kinds they make, names and numbers, templates and
// strings from a translation file, and the classic look on the headless
// display.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "dialog_test_support.h"
#include "plat/display.h"
#include "plat/font.h"
#include "plat/gdi.h"
#include "plat/module.h"
#include "plat/text.h"
#include "plat/window.h"

namespace {

using namespace plat;
using namespace dialog_test;

// The base units as the classic definition has them, measured here with the
// text calls: the average width of the 52 letters rounded, and the cell height.
SIZE measuredBaseUnits(const char* face, int points) {
  // A negative height asks for the character height without the internal leading. Eight points at
  // 96 dots per inch are 10.67 pixels, so the height is -11.
  HFONT font = createFont(-static_cast<int>(std::lround(points * 96.0 / 72.0)), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                          DEFAULT_CHARSET, 0, 0, 0, 0, face);
  HDC dc = createCompatibleDC(nullptr);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(font));
  SIZE letters{};
  getTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  TEXTMETRIC metrics{};
  getTextMetrics(dc, &metrics);
  // The old font goes back first, since a font must not be deleted while it is selected into a
  // device context.
  selectObject(dc, old);
  deleteDC(dc);
  deleteObject(static_cast<HGDIOBJ>(font));
  return SIZE{static_cast<LONG>(std::lround(letters.cx / 52.0)), metrics.tmHeight};
}

// Horizontal units are quarters of the base width and vertical ones eighths of the base height.
// With a base width of 6, 188 units give 282 pixels, and 7 units give 10.5, rounded up to 11. The
// double keeps the division from dropping the fraction before the rounding.
int toPixels(int units, int base, int parts) { return static_cast<int>(std::lround(units * base / double(parts))); }

// The control's rectangle in the dialog's client coordinates: the corner is converted and the size
// carried over. As usual, right and bottom lie one past the last pixel.
RECT placeInDialog(HWND dialog, HWND control) {
  RECT r{};
  getWindowRect(control, &r);
  POINT topLeft{r.left, r.top};
  screenToClient(dialog, &topLeft);
  return RECT{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
}

// Checks the measuring helper against fixed numbers. The next test derives its expected places
// from that helper, so a face with other metrics is caught here and not hidden by both sides
// changing together.
TEST(DialogUnits, TheTemplateFontsHaveTheBaseUnitsTheirFacesGive) {
  struct Case {
    const char* face;
    SIZE documented;
  };
  const Case cases[] = {{"MS Sans Serif", {6, 12}}, {"MS Shell Dlg", {6, 12}}, {"Arial", {6, 12}}};
  for (const Case& c : cases) {
    const SIZE measured = measuredBaseUnits(c.face, 8);
    EXPECT_EQ(measured.cx, c.documented.cx) << c.face;
    EXPECT_EQ(measured.cy, c.documented.cy) << c.face;
  }
}

TEST(DialogUnits, SizesAndPlacesComeOutInPixelsOfTheTemplateFont) {
  struct Control {
    int id;
    // The RECT serves as four plain numbers here: right and bottom hold the width and height, not
    // edges.
    RECT units;  // x, y, cx, cy as in data/dialogs.rc
  };
  struct Case {
    UINT templateId;
    const char* face;  // null: the system font
    SIZE size;
    std::vector<Control> controls;
  };
  const Case cases[] = {
      {kProgressDialog, "MS Sans Serif", {188, 90}, {{101, {7, 7, 174, 8}}, {102, {7, 46, 174, 14}}, {IDCANCEL, {69, 69, 50, 14}}}},
      {kFormDialog, "MS Shell Dlg", {260, 200},
       {{201, {50, 7, 100, 12}}, {210, {7, 40, 100, 60}}, {213, {14, 80, 80, 10}}, {240, {7, 106, 100, 50}},
        {250, {120, 106, 133, 50}}, {IDOK, {149, 179, 50, 14}}}},
      {kNestedDialog, nullptr, {120, 60}, {{301, {5, 40, 50, 14}}, {303, {5, 5, 110, 12}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateId);
    // Without a face the base is taken as 8 by 16 and not measured, so the nested dialog's 120 by
    // 60 units must give 240 by 120 pixels.
    const SIZE base = c.face ? measuredBaseUnits(c.face, 8) : SIZE{8, 16};
    HWND dialog = createDialog(nullptr, c.templateId, nullptr, quietProc);
    ASSERT_NE(dialog, nullptr);
    RECT client{};
    getClientRect(dialog, &client);
    EXPECT_EQ(client.right, toPixels(c.size.cx, base.cx, 4));
    EXPECT_EQ(client.bottom, toPixels(c.size.cy, base.cy, 8));
    // Fixed numbers beside the computed ones: 188 * 6 / 4 is 282 and 90 * 12 / 8 is 135, which
    // also holds the rounding helper to account.
    if (c.templateId == kProgressDialog) {  // the sizes the system's progress dialog is drawn at
      EXPECT_EQ(client.right, 282);
      EXPECT_EQ(client.bottom, 135);
    }
    // The public conversion call must agree with the client size the dialog was really given.
    RECT mapped{0, 0, c.size.cx, c.size.cy};
    ASSERT_TRUE(mapDialogRect(dialog, &mapped));
    EXPECT_EQ(mapped.right, client.right);
    EXPECT_EQ(mapped.bottom, client.bottom);
    for (const Control& control : c.controls) {
      SCOPED_TRACE(control.id);
      HWND item = getDlgItem(dialog, control.id);
      ASSERT_NE(item, nullptr);
      const RECT place = placeInDialog(dialog, item);
      // Place and size are converted separately, each with its own rounding: Cancel's x of 69
      // units is 103.5 and becomes 104, its width of 50 is exactly 75.
      EXPECT_EQ(place.left, toPixels(control.units.left, base.cx, 4));
      EXPECT_EQ(place.top, toPixels(control.units.top, base.cy, 8));
      EXPECT_EQ(place.right - place.left, toPixels(control.units.right, base.cx, 4));
      EXPECT_EQ(place.bottom - place.top, toPixels(control.units.bottom, base.cy, 8));
    }
    EXPECT_TRUE(destroyWindow(dialog));
  }
}

TEST(DialogTemplates, EveryControlKindIsAWindowOfItsClassInTabOrder) {
  // The checks on listOpenDialogs below count every open dialog, expecting one and later none, so
  // this test relies on no other dialog being left open.
  AutomationReset reset;
  HWND dialog = createDialog(nullptr, kFormDialog, nullptr, quietProc);
  ASSERT_NE(dialog, nullptr);
  showWindow(dialog, SW_SHOWNORMAL);
  struct Expected {
    int id;
    const char* className;
    // Bits that must be present; a control may have others besides. SS_LEFT is zero, so it demands
    // nothing in its row.
    DWORD styleBits;
    const char* text;
  };
  // The rows stand in the order the controls are reported and are compared by index, so a control
  // added to the template needs its row at the same place. Controls that are not tab stops are
  // listed as well.
  const Expected expected[] = {
      {209, "Static", WS_GROUP | SS_LEFT, "&Name:"},
      {201, "Edit", WS_TABSTOP | ES_AUTOHSCROLL, ""},
      {202, "Edit", WS_TABSTOP | ES_PASSWORD, ""},
      {210, "Button", BS_GROUPBOX, "Speed"},
      {211, "Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "Slow"},
      {212, "Button", BS_AUTORADIOBUTTON, "Normal"},
      {213, "Button", BS_AUTORADIOBUTTON, "Fast"},
      {220, "Button", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, "&Sound"},
      {230, "ComboBox", CBS_DROPDOWNLIST | WS_TABSTOP, ""},
      {231, "ComboBox", CBS_DROPDOWN | WS_TABSTOP, ""},
      {240, "ListBox", LBS_NOTIFY | WS_TABSTOP, ""},
      {250, "SysListView32", LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP, ""},
      {260, "Static", SS_CENTER | SS_NOPREFIX, "centre"},
      {261, "Static", SS_RIGHT | SS_NOTIFY, "right"},
      {262, "Static", SS_ICON, ""},
      {IDOK, "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, "OK"},
      {IDCANCEL, "Button", WS_TABSTOP, "Cancel"},
  };
  std::vector<DialogControlState> controls;
  ASSERT_TRUE(readDialogControls(dialog, &controls));
  // Has to stop the test on a mismatch, because the loop indexes expected by the number of
  // controls found.
  ASSERT_EQ(controls.size(), std::size(expected));
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(controls[i].id, expected[i].id);
    EXPECT_EQ(controls[i].className, expected[i].className);
    EXPECT_EQ(controls[i].style & expected[i].styleBits, expected[i].styleBits);
    EXPECT_EQ(controls[i].style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(controls[i].text, expected[i].text);
  }
  EXPECT_NE(sendDlgItemMessage(dialog, 262, STM_GETICON, 0, 0), 0) << "ICON 1 of the program's resources";
  const auto open = listOpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].templateNumber, kFormDialog);
  EXPECT_EQ(open[0].caption, "Form");
  EXPECT_TRUE(open[0].visible);
  EXPECT_FALSE(open[0].modal);
  EXPECT_TRUE(destroyWindow(dialog));
  EXPECT_TRUE(listOpenDialogs().empty());
}

TEST(DialogTemplates, ANamedTemplateIsFoundWithoutRegardToCase) {
  for (const char* name : {"CONFIRM", "confirm", "Confirm"}) {
    HWND dialog = createDialog(nullptr, name, nullptr, quietProc);
    ASSERT_NE(dialog, nullptr) << name;
    EXPECT_EQ(getWindowText(dialog), "Confirm");
    EXPECT_EQ(getClassName(getDlgItem(dialog, 401)), "Button");
    EXPECT_NE(sendDlgItemMessage(dialog, 403, BM_GETIMAGE, IMAGE_ICON, 0), 0) << "the icon button's face, icon 1";
    destroyWindow(dialog);
  }
  // A template that does not exist gives a null window from the modeless call and -1 from the
  // modal one, which returns at once instead of waiting for an answer.
  EXPECT_EQ(createDialog(nullptr, 999u, nullptr, quietProc), nullptr);
  EXPECT_EQ(dialogBox(nullptr, "NO SUCH DIALOG", nullptr, quietProc), -1);
}

TEST(DialogTemplates, ATranslationFileGivesItsOwnTemplatesAndTexts) {
  std::string error;
  HMODULE translation = loadResourceFile(PLAT_DIALOG_TRANSLATION, &error);
  ASSERT_NE(translation, nullptr) << error;
  // The same string id is asked of both modules: the translation answers from its own table, and
  // null stands for the program's resources.
  EXPECT_EQ(loadString(translation, 1), "texte traduit");
  EXPECT_EQ(loadString(nullptr, 1), "built-in text");
  HWND dialog = createDialog(translation, kProgressDialog, nullptr, quietProc);
  ASSERT_NE(dialog, nullptr);
  // The escape is a single byte, the e with an acute accent in the Western code page; it ends
  // before the m, which is no hexadecimal digit.
  EXPECT_EQ(getWindowText(dialog), "Progression du d\xe9marrage");
  EXPECT_EQ(getDlgItemText(dialog, IDCANCEL), "Annuler");
  // The program's own template has a progress bar with this id, so its absence shows which
  // template was used.
  EXPECT_EQ(getDlgItem(dialog, 102), nullptr) << "the translation's template, not the program's";
  destroyWindow(dialog);
  // Freed only after the dialog made from its template is gone.
  EXPECT_TRUE(freeModule(translation));
}

TEST(DialogTemplates, AMissingOrDamagedTranslationFileIsRefusedWithItsReason) {
  const std::string folder = ::testing::TempDir();
  const std::string damaged = folder + "/damaged.zevres";
  {
    std::ifstream good(PLAT_DIALOG_TRANSLATION, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    // Stops the test if the good file could not be read: with no bytes, the subtraction below
    // would wrap round to a huge size.
    ASSERT_GT(bytes.size(), 40u);
    bytes.resize(bytes.size() - 7);  // cut short: offsets point past the end
    // The stream is a temporary and closes at the end of this statement, so the damaged file is
    // complete on disk before it is loaded.
    std::ofstream(damaged, std::ios::binary) << bytes;
  }
  struct Case {
    std::string path;
    const char* reason;
  };
  // Both files are refused with a null module, and the reason tells them apart: one cannot be
  // opened, the other opens but fails its check.
  const Case cases[] = {{folder + "/no-such.zevres", "cannot be opened"}, {damaged, "not a valid resource file"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(loadResourceFile(c.path, &error), nullptr) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(DialogDrawing, ADialogIsDrawnInTheClassicLookOnTheHeadlessDisplay) {
  HWND dialog = createDialog(nullptr, kConfirmDialog, nullptr, quietProc);
  ASSERT_NE(dialog, nullptr);
  // Disabled before the dialog is shown, so the button is already grey when it is first painted.
  enableWindow(getDlgItem(dialog, 402), 0);
  showWindow(dialog, SW_SHOWNORMAL);
  // Painting happens through queued messages, so the pixels can be read only after these have been
  // handled.
  pumpPending();
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(readWindowPixels(dialog, &pixels, &width, &height));
  ASSERT_GT(width, 0);
  // The pixels lie row by row from the top, so (x, y) is at y * width + x. The places from
  // placeInDialog are used as they are, which takes the picture to start at the client area's
  // corner.
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; };
  EXPECT_EQ(at(1, 1), 0xC0C0C0u) << "the button face behind the controls";
  // The Yes button (not the default while the icon button has the focus): a
  // raised edge, white at the top-left corner, black at the bottom-right.
  const RECT yes = placeInDialog(dialog, getDlgItem(dialog, IDOK));
  EXPECT_EQ(at(yes.left, yes.top), 0xFFFFFFu);
  // One less than right and bottom, which lie just outside the button.
  EXPECT_EQ(at(yes.right - 1, yes.bottom - 1), 0x000000u);
  // The disabled radio button's text is grey over a white shadow, never black.
  const RECT one = placeInDialog(dialog, getDlgItem(dialog, 402));
  bool grey = false, black = false;
  for (int y = one.top; y < one.bottom; ++y)
    for (int x = one.left + 16; x < one.right; ++x) {
      grey |= at(x, y) == 0x808080u;
      black |= at(x, y) == 0x000000u;
    }
  EXPECT_TRUE(grey);
  EXPECT_FALSE(black);
  destroyWindow(dialog);
}

// Controls keep their edges inside a group box: each drawn there has the
// same pixels as its twin outside it.
TEST(DialogDrawing, ControlsInsideAGroupBoxKeepTheirEdges) {
  // Template 500 holds the group box 501 with two controls inside it, 502 and 503, and their twins
  // 504 and 505 outside.
  HWND dialog = createDialog(nullptr, 500u, nullptr, quietProc);
  ASSERT_NE(dialog, nullptr);
  showWindow(dialog, SW_SHOWNORMAL);
  pumpPending();
  // The box drawn again on its own, as an uncovered part of the dialog would be.
  HWND box = getDlgItem(dialog, 501);
  // Painting the box after everything else is the hard case: if it filled its whole area, it would
  // wipe out the edges of the controls within. The last argument asks for the background to be
  // erased too, and updateWindow paints without waiting for the queue.
  invalidateRect(box, nullptr, 1);
  updateWindow(box);
  pumpPending();
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(readWindowPixels(dialog, &pixels, &width, &height));
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; };
  const std::pair<int, int> twins[] = {{502, 504}, {503, 505}};
  for (const auto& [inside, outside] : twins) {
    SCOPED_TRACE(inside);
    const RECT in = placeInDialog(dialog, getDlgItem(dialog, inside));
    const RECT out = placeInDialog(dialog, getDlgItem(dialog, outside));
    // The loop walks both rectangles with one pair of offsets, so the twins must have the same
    // size for the comparison to mean anything.
    ASSERT_EQ(in.right - in.left, out.right - out.left);
    ASSERT_EQ(in.bottom - in.top, out.bottom - out.top);
    int differing = 0;
    for (int y = 0; y < in.bottom - in.top; ++y)
      for (int x = 0; x < in.right - in.left; ++x)
        if (at(in.left + x, in.top + y) != at(out.left + x, out.top + y)) ++differing;
    EXPECT_EQ(differing, 0) << "pixels of the boxed control differ from its twin's";
    // Equal pixels alone would also pass if neither twin had an edge; this makes sure there is one
    // to keep.
    EXPECT_NE(at(in.left, in.top), 0xC0C0C0u) << "the edge's corner is the box's face";
  }
  destroyWindow(dialog);
}

}  // namespace
