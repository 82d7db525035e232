// The document's element list: elements and their text stay put while the
// list grows, and clearing ends them first to last while they are whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/DocumentElementList.h"
#include "html/DocumentTextElement.h"
#include "html/Hook.h"
#include "html/LinkInfo.h"

namespace html {
namespace {

TEST(HtmlDocumentElementListTest, ElementsAndTheirTextStayPutWhileTheListGrows) {
  // Far more than one block of the arena holds, so that it grows many times.
  constexpr int kRuns = 100000;
  DocumentElementList list;
  DocumentTextElement* first = nullptr;
  for (int i = 0; i < kRuns; ++i) {
    std::string text = "run number " + std::to_string(i) + std::string(static_cast<size_t>(i % 40), '.');
    auto& element = list.Add<DocumentTextElement>(list.KeepText(text), nullptr, nullptr);
    if (!first) first = &element;
    if (i % 3 == 0) list.Add<DocumentLineBreakElement>();
  }  // each source string is gone by now: the list kept copies

  EXPECT_EQ(list.size(), static_cast<size_t>(kRuns + (kRuns + 2) / 3));
  EXPECT_EQ(list.front().get(), static_cast<DocumentElement*>(first));
  int next = 0;
  for (const auto& e : list) {
    auto* text = dynamic_cast<DocumentTextElement*>(e.get());
    if (!text) continue;
    ASSERT_EQ(text->GetText(), "run number " + std::to_string(next) + std::string(static_cast<size_t>(next % 40), '.'));
    ++next;
  }
  EXPECT_EQ(next, kRuns);
}

// Reads the element it is told of, so that an element whose memory went
// before its end shows up (under the address sanitizer) here.
class ReadingHook : public HyperlinkHook {
 public:
  int Register(DocumentHyperlinkElement*, DocumentOwner*, const std::string&) override { return next++; }
  void Unregister(int id, DocumentHyperlinkElement* element, DocumentOwner*) override {
    heard.push_back(std::to_string(id) + " " + std::string(dynamic_cast<DocumentTextElement*>(element)->GetText()));
  }
  std::vector<std::string> heard;
  int next = 1;
};

TEST(HtmlDocumentElementListTest, ClearingEndsTheElementsFirstToLastWhileTheyAreWhole) {
  ReadingHook hook;
  LinkInfo link("x.html");
  link.SetHook(&hook);
  DocumentElementList list;
  for (const char* word : {"alpha", "beta", "gamma"}) list.Add<DocumentTextElement>(list.KeepText(word), nullptr, &link);
  list.clear();
  EXPECT_EQ(hook.heard, (std::vector<std::string>{"1 alpha", "2 beta", "3 gamma"}));
  EXPECT_TRUE(list.empty());

  // The list fills again after a clear, and its destructor ends what is left.
  list.Add<DocumentTextElement>(list.KeepText("delta"), nullptr, &link);
  EXPECT_EQ(list.size(), 1u);
  {
    DocumentElementList other;
    other.Add<DocumentTextElement>(other.KeepText("epsilon"), nullptr, &link);
  }
  EXPECT_EQ(hook.heard.back(), "5 epsilon");
}

}  // namespace
}  // namespace html
