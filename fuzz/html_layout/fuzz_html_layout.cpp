// Layout of fuzzed pages: the first two bytes choose the layout width, the
// rest is the page, parsed with stand-in images that take the sizes the page
// gives them. Framesets are divided over a rectangle of that width.
// Seeds (corpus/html_layout): the display test pages behind a width of 400.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html/DetachedDocumentOwner.h"
#include "html/FixedFontMetrics.h"
#include "html/FrameLayout.h"
#include "html/PageLayout.h"
#include "html/ScreenElementList.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = (data[0] | data[1] << 8) % 3000 - 100;
  html::FixedFontMetrics metrics;
  html::DetachedDocumentOwner owner(metrics, "HTTP://fuzz/dir/page.html");
  owner.onImageRequest = [](html::StandInImage& image) { image.SetPicture(17, 9); };
  owner.Parse(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
  html::ScreenElementList screen;
  html::PageExtent extent = html::LayoutPage(owner.Document(), width, screen);
  if (extent.width < 0 || extent.height < owner.Document().topMargin - 1000000) __builtin_trap();
  if (owner.Document().rootFrameSet) html::LayoutFrameSet(*owner.Document().rootFrameSet, html::RECT{0, 0, width, 479});
  return 0;
}
