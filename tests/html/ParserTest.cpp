// The parser: goldens of hand-written pages inside the subset, and the rules
// that goldens show less plainly.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>

#include "Golden.h"
#include "RecordingHooks.h"
#include "TestOwner.h"
#include "html/DocumentDump.h"
#include "html/DocumentImageElement.h"
#include "html/DocumentTextElement.h"
#include "html/FrameHookDisplay.h"

namespace html::test {
namespace {

const std::string kPages = std::string(ZEV_HTML_TEST_DIR) + "/pages/";

// Returns the page names without their ".html" ending, so that the same stem finds both the page
// and its ".dump" golden. The test for more than 5 characters skips a file called just ".html".
// readdir gives names in no fixed order, so they are sorted to keep runs alike. If the folder
// cannot be opened the list is empty, which the golden test treats as a failure.
std::vector<std::string> PageNames() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(kPages.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string n = e->d_name;
      if (n.size() > 5 && n.substr(n.size() - 5) == ".html") names.push_back(n.substr(0, n.size() - 5));
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Parses each page once and compares a single text with its golden: the document dump, then the
// image requests, then the hook calls. The hooks are declared before the owner, so they are
// destroyed after it and the pointers registered with it stay valid for its whole life.
TEST(HtmlParserGoldenTest, HandWrittenPagesMatchTheirDumps) {
  std::vector<std::string> names = PageNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    RecordingLinkHook buttons;
    RecordingFrameHook game;
    TestOwner owner("HTTP://www.test/dir/" + name + ".html");
    owner.Hooks().RegisterHook("ButtonHook", &buttons);
    owner.Hooks().RegisterHook("GameHook", &game);
    owner.Parse(ReadFile(kPages + name + ".html"));
    std::string dump = DumpDocument(owner.Document(), &owner.Hooks());
    dump += "requests:";
    for (const std::string& r : owner.ImageRequests()) dump += " " + r;
    dump += "\nhooks:";
    // Link hook calls come first and frame hook calls second, whatever order they happened in. The
    // golden therefore pins the order within each hook but not between the two.
    for (const std::string& c : buttons.calls) dump += " [" + c + "]";
    for (const std::string& c : game.calls) dump += " [" + c + "]";
    dump += "\n";
    ExpectGolden(kPages + name + ".dump", dump);
  }
}

// Collects the strings of the text elements in document order and skips other elements. An image
// or a break shows up only as a split: "x <IMG src=a.gif> y" gives two entries.
std::vector<std::string> Texts(HTMLDocument& doc) {
  std::vector<std::string> texts;
  for (auto& e : doc.elements)
    if (auto* t = dynamic_cast<DocumentTextElement*>(e.get())) texts.emplace_back(t->GetText());
  return texts;
}

// Each case lists the text runs expected from one page. White space before a tag is held back and
// starts the next run, so "word <b>next</b>" gives "word" and " next". After a block that breaks
// the line, leading spaces vanish; without a break the two spaces before "two" shrink to one.
// Entities that are unknown or lack their ";" stay as written.
TEST(HtmlParserTest, WhiteSpaceAndEntityRules) {
  struct Case {
    const char* page;
    std::vector<std::string> texts;
  } cases[] = {
      {"a &amp; b", {"a & b"}},
      {"a &Amp; b", {"a &Amp; b"}},
      {"x&nosuchname;y", {"x&nosuchname;y"}},
      {"x&averyveryverylongname;y", {"x&averyveryverylongname;y"}},  // no ";" within 16
      {"x&amp", {"x&amp"}},
      {"&#65;", {"&#65;"}},  // numeric references are not decoded
      {"a&nbsp;&nbsp;b", {"a  b"}},
      {"word <b>next</b>", {"word", " next"}},
      {"<P>one<P>  two", {"one", "two"}},
      {"one<P>  two", {"one", " two"}},  // the first block adds no break
      {"x <IMG src=a.gif> y", {"x", " y"}},
      {"  lead", {" lead"}},
  };
  for (const Case& c : cases) {
    TestOwner owner;
    owner.Parse(c.page);
    EXPECT_EQ(Texts(owner.Document()), c.texts) << c.page;
  }
}

// Follows hooks through their whole life: registration while parsing, a frame refused and asked
// again, and the discard when a second page arrives. The page spells the link hook in lower case
// although it was registered as "ButtonHook", so the lookup must ignore case.
TEST(HtmlParserTest, HookCallProtocolForLinksAndFrames) {
  RecordingLinkHook buttons;
  RecordingFrameHook game;
  TestOwner owner;
  owner.Hooks().RegisterHook("ButtonHook", &buttons);
  owner.Hooks().RegisterHook("GameHook", &game);
  // Makes the first Create return -1, which leaves the frame without a handle until it is laid
  // out.
  game.refusals = 1;

  owner.Parse(
      "<a hook=buttonhook hookparam=\"id 5\" href=go.html>"
      "<img src=1.gif><img src=2.gif><img src=3.gif>label</a>"
      "<frameset cols=100,*><frame hook=GameHook hookparam=room></frameset>");
  // Every element inside the link registers on its own with the same parameter, three images and
  // one text, and each gets its own id, counted up from 100.
  EXPECT_EQ(buttons.calls, (std::vector<std::string>{"Register image param=id 5 -> 100",
                                                     "Register image param=id 5 -> 101",
                                                     "Register image param=id 5 -> 102",
                                                     "Register text:label param=id 5 -> 103"}));
  for (DocumentOwner* d : buttons.displays) EXPECT_EQ(d, &owner);
  // Asserted rather than expected, because the next line reads the display stored by that one
  // Create call.
  ASSERT_EQ(game.calls, (std::vector<std::string>{"Create room null"}));
  EXPECT_EQ(game.displays[0], &owner);

  // The refused frame asks again with its rectangle at the first layout, then moves.
  auto* frame = dynamic_cast<FrameHookDisplay*>(owner.Document().rootFrameSet->children.front().display.get());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetHandle(), -1);
  RECT r{0, 0, 99, 479};
  // The first SetRect finds no handle, so it calls Create with the rectangle, receives handle 1
  // and moves the frame at once. The second SetRect finds the handle and only moves it. The
  // refusal used up no handle number, which is why the first one given out is 1.
  frame->SetRect(&r);
  frame->SetRect(&r);
  EXPECT_EQ(game.calls, (std::vector<std::string>{"Create room null", "Create room 0,0,99,479", "Move 1 0,0,99,479",
                                                  "Move 1 0,0,99,479"}));

  // A new page discards the old one: each element unregisters with its id,
  // the frame is destroyed, before the new page registers anything.
  buttons.calls.clear();
  game.calls.clear();
  owner.Parse("<a hook=ButtonHook>again</a>");
  EXPECT_EQ(game.calls, (std::vector<std::string>{"Destroy 1"}));
  // Everything except the last call belongs to the discard. It is sorted before comparing because
  // the test does not fix the order in which elements unregister. The last call is checked on its
  // own, which shows that the new page registers only after all four ids, 100 to 103, are gone.
  std::vector<std::string> unregisters(buttons.calls.begin(), buttons.calls.end() - 1);
  std::sort(unregisters.begin(), unregisters.end());
  EXPECT_EQ(unregisters, (std::vector<std::string>{"Unregister 100", "Unregister 101", "Unregister 102",
                                                   "Unregister 103"}));
  EXPECT_EQ(buttons.calls.back(), "Register text:again param= -> 104");
}

// The frame's own registry is empty, so the hook is found only by asking the parent owner.
// TestOwner starts with scrolling on, so the final check proves that parsing a frameset turned it
// off.
TEST(HtmlParserTest, FramesFindHooksOfTheTopLevelDisplay) {
  RecordingFrameHook game;
  TestOwner top;
  top.Hooks().RegisterHook("GameHook", &game);
  TestOwner frame("HTTP://www.test/frame.html", &top);
  frame.Parse("<frameset rows=*><frame hook=GAMEHOOK hookparam=p></frameset>");
  EXPECT_EQ(game.calls, (std::vector<std::string>{"Create p null"}));
  EXPECT_FALSE(frame.Scrolling());
}

// The two names differ only in case and so count as one. The second registration must not replace
// the first, or the call would land in the other recorder.
TEST(HtmlParserTest, HookNamesKeepTheirFirstRegistration) {
  RecordingLinkHook first, second;
  TestOwner owner;
  owner.Hooks().RegisterHook("ButtonHook", &first);
  owner.Hooks().RegisterHook("BUTTONHOOK", &second);
  owner.Parse("<a hook=buttonhook>x</a>");
  EXPECT_EQ(first.calls.size(), 1u);
  EXPECT_TRUE(second.calls.empty());
}

// Requests are compared by resolved address. "a.gif" on a page in /dir/ and "/dir/a.gif" are the
// same picture, while "A.gif" is another because paths keep their case. The body background reuses
// the picture already in the list, so its pointer equals the first entry.
TEST(HtmlParserTest, SameImageTwiceMakesOneRequest) {
  TestOwner owner;
  owner.Parse("<img src=a.gif><img src=/dir/a.gif><img src=A.gif><body background=a.gif>");
  EXPECT_EQ(owner.ImageRequests(), (std::vector<std::string>{"www.test/dir/a.gif", "www.test/dir/A.gif"}));
  EXPECT_EQ(owner.Document().backgroundImage, owner.Document().images.front().get());
}

TEST(HtmlParserTest, ANullPageOnlyClears) {
  TestOwner owner;
  owner.Parse("<body bgcolor=red>text");
  StandInImageFactory images;
  // The cast gives the null a pointer type, which selects the zero-terminated form of ParseHTML.
  // The red background and the text of the first page must be gone afterwards, and the count of 2
  // is one clear for each parse.
  HTMLParser::ParseHTML(static_cast<const char*>(nullptr), owner.Document(), owner, images);
  EXPECT_TRUE(owner.Document().elements.empty());
  EXPECT_TRUE(owner.Document().styles.All().empty());
  EXPECT_EQ(owner.Document().background, PaletteRGB(255, 255, 255));
  EXPECT_EQ(owner.Clears(), 2);
}

TEST(HtmlParserTest, BothFormsEndThePageAtTheFirstZeroByte) {
  static const char kPage[] = "before<b>bold\0<i>after</i>";
  // The explicit length keeps the zero byte in the middle and drops only the terminator of the
  // literal. Built from the bare pointer, the string would end at "bold" and the counted form
  // would never meet a zero byte.
  const std::string page(kPage, sizeof kPage - 1);
  TestOwner counted, terminated;
  counted.Parse(page);
  StandInImageFactory images;
  HTMLParser::ParseHTML(page.c_str(), terminated.Document(), terminated, images);
  EXPECT_EQ(Texts(counted.Document()), (std::vector<std::string>{"before", "bold"}));
  EXPECT_EQ(Texts(counted.Document()), Texts(terminated.Document()));
}

// The document is cleared even for a first page, hence one clear, and that leaves the default
// colours and margins in place when no body tag sets them.
TEST(HtmlParserTest, PageWithoutBodyKeepsTheDefaults) {
  TestOwner owner;
  owner.Parse("just text");
  const HTMLDocument& d = owner.Document();
  EXPECT_EQ(d.background, PaletteRGB(255, 255, 255));
  EXPECT_EQ(d.linkColor, PaletteRGB(0, 0, 255));
  EXPECT_EQ(d.mouseOverColor, kNoColor);
  EXPECT_EQ(d.leftMargin, 10);
  EXPECT_EQ(d.rightMargin, 10);
  EXPECT_EQ(d.topMargin, 15);
  EXPECT_EQ(owner.Clears(), 1);
}

TEST(HtmlParserTest, HostilePagesStayBounded) {
  // Nested framesets beyond the limit, a frame page framing itself, and a
  // style stack pushed deep and closed out of order again and again.
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "<frameset cols=1>";
  deep += "<frame src=x.html>";
  for (int i = 0; i < 100; ++i) deep += "</frameset>";
  TestOwner owner;
  owner.Parse(deep);
  int depth = 0;
  // Walks down one nested frameset per level, starting with the root as level 1. Reaching exactly
  // the limit shows that the levels up to it are kept and the remaining ones of the 100 are
  // dropped.
  for (FrameSet* f = owner.Document().rootFrameSet.get(); f;) {
    ++depth;
    FrameSet* next = nullptr;
    for (auto& c : f->children) if (c.frameSet) next = c.frameSet.get();
    f = next;
  }
  EXPECT_EQ(depth, HTMLParser::kMaxFrameSetDepth);

  // Each owner is the parent of the next, so their frame depths run from 0 for l1 to 4 for l5. At
  // depth 4 a frame with a source is dropped, while at depth 3 it is still made.
  TestOwner l1, l2("HTTP://h/p", &l1), l3("HTTP://h/p", &l2), l4("HTTP://h/p", &l3), l5("HTTP://h/p", &l4);
  l5.Parse("<frameset><frame src=self.html></frameset>");
  EXPECT_TRUE(l5.Document().rootFrameSet->children.empty());
  l4.Parse("<frameset><frame src=self.html></frameset>");
  EXPECT_EQ(l4.Document().rootFrameSet->children.size(), 1u);

  std::string styles;
  // Each round closes the underline while the font record above it is still open, and the font is
  // never closed. Without a limit the stack would keep one record per round, and the 2000
  // different colours would each ask for a new style.
  for (int i = 0; i < 2000; ++i) styles += "<u><font color=#" + std::to_string(100000 + i) + ">x</u>";
  TestOwner many;
  many.Parse(styles);
  EXPECT_LE(many.Document().styleStack.Depth(), HTMLParser::kMaxStyleDepth);
  EXPECT_LE(many.Document().styles.All().size(), StyleList::kMaxStyles);
}

// The owner only records requests and delivers no picture data, so the width and height here come
// from the attributes. The four sources give four requests, and without an align attribute the
// image sits at the bottom.
TEST(HtmlParserTest, ImagesAndButtonsKeepTheirPictures) {
  TestOwner owner;
  owner.Parse("<a href=x.html><img src=n.gif msrc=h.gif downsrc=d.gif disabledsrc=o.gif width=5 height=6></a>");
  auto* img = dynamic_cast<DocumentImageElement*>(owner.Document().elements.front().get());
  ASSERT_NE(img, nullptr);
  EXPECT_NE(img->GetLink(), nullptr);
  EXPECT_EQ(img->GetImage()->GetWidth(), 5);
  EXPECT_EQ(img->GetImage()->GetHeight(), 6);
  EXPECT_NE(img->GetHoverImage(), nullptr);
  EXPECT_NE(img->GetDownImage(), nullptr);
  EXPECT_NE(img->GetDisabledImage(), nullptr);
  EXPECT_EQ(img->GetAlign(), kAlignBottom);
  EXPECT_EQ(owner.ImageRequests().size(), 4u);
}

}  // namespace
}  // namespace html::test
