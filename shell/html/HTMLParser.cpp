/*
 * Turns the text of a page into the elements, styles, links, images and framesets of an
 * HTMLDocument. A run first empties the owner and the document, then reads token by token: a named
 * token goes to the handler of its tag, any other is title or body text. Handlers push styles and
 * remember the position, so that the end tag can take out that very record even when tags close
 * out of order. Blanks and paragraph breaks are only noted when read, and written once text or an
 * image follows. Images are requested through the owner while the parse goes on.
 */
#include "html/HTMLParser.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <strings.h>
#include <vector>

#include "html/ColorTable.h"
#include "html/DocumentImageElement.h"
#include "html/DocumentOwner.h"
#include "html/DocumentTextElement.h"
#include "html/EntityTable.h"
#include "html/FrameHookDisplay.h"
#include "html/HTMLDocument.h"
#include "html/Hook.h"
#include "html/Tokenizer.h"
#include "html/UrlResolver.h"

namespace html {
namespace {

// Views into the tag's attribute text, valid while the page is.
struct Attribute {
  std::string_view name;
  std::string_view value;
};

// Fills `attributes` (emptied first, so one vector serves every tag).
void ReadAttributes(std::string_view text, std::vector<Attribute>& attributes) {
  attributes.clear();
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    Attribute a;
    const char* next = NextAttribute(p, end, a.name, a.value);
    // A lone "=" or ">" reads as nothing; step over it so the loop ends.
    if (next == p) ++next;
    p = next;
    // Kept when either half is present, so handlers must expect an empty value or an empty name.
    if (!a.name.empty() || !a.value.empty()) attributes.push_back(a);
  }
}

bool Is(std::string_view a, const char* b) { return EqualsNoCase(a, b); }

// atoi: leading blanks, sign, digits; saturates instead of overflowing.
int ToInt(std::string_view text) {
  // strtol needs a terminating zero, which a view into the page does not have.
  const std::string terminated(text);
  long value = std::strtol(terminated.c_str(), nullptr, 10);
  // "12px" gives 12, "*" or an empty text gives 0, and "99999999999" gives 1000000. The bound
  // leaves room for later arithmetic, such as the 3 that OnFont adds.
  if (value > 1000000) return 1000000;
  if (value < -1000000) return -1000000;
  return static_cast<int>(value);
}

// Any other word, the empty one included, counts as false. Only the "trans" attribute of an image
// also accepts "activated".
bool IsTrueWord(std::string_view v, bool withActivated) {
  return Is(v, "1") || Is(v, "on") || Is(v, "yes") || Is(v, "true") || (withActivated && Is(v, "activated"));
}

// "100,*,20" gives 100, 0, 20. The result has at least one entry: an empty value gives a single 0,
// and so does the empty piece after a trailing comma, which is why the loop still runs when start
// equals the size.
std::vector<int> SplitSizes(std::string_view value) {
  std::vector<int> sizes;
  size_t start = 0;
  while (start <= value.size()) {
    size_t comma = value.find(',', start);
    std::string_view piece = value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    sizes.push_back(ToInt(piece));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return sizes;
}

int ImageAlignCode(std::string_view v) {
  static const char* const kNames[] = {"Texttop", "Absmiddle", "Baseline", "Absbottom", "Bottom",
                                       "Middle",  "Top",       "Left",     "Right"};
  // The place in the table is the code itself, from 0 for "Texttop" to 8 for "Right", so the names
  // cannot be reordered on their own. An unknown word falls back to kAlignBottom.
  for (int i = 0; i < 9; ++i)
    if (Is(v, kNames[i])) return i;
  return kAlignBottom;
}

// The decoder an image path asks for by its extension (from the last "."), if any.
std::optional<ImageKind> KindOf(const std::string& path) {
  size_t dot = path.rfind('.');
  // Without a known extension there is no kind, and GetImage then neither creates nor requests an
  // image.
  if (dot == std::string::npos) return std::nullopt;
  std::string ext = path.substr(dot);
  if (Is(ext, ".jpg") || Is(ext, ".jpeg")) return ImageKind::kJPEG;
  if (Is(ext, ".bmp")) return ImageKind::kBMP;
  if (Is(ext, ".gif")) return ImageKind::kGIF;
  return std::nullopt;
}

// A FONT face list: names split at commas, blanks after a comma dropped,
// each at most 63 characters.
std::vector<std::string> SplitFaces(std::string_view value) {
  std::vector<std::string> names;
  size_t start = 0;
  while (true) {
    size_t comma = value.find(',', start);
    std::string piece(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // The first name keeps its leading blanks, later ones lose theirs: "Arial, Courier" gives
    // "Arial" and "Courier". At least one name comes back, possibly empty, and OnFont relies on
    // that when it takes the front.
    if (!names.empty()) {
      size_t first = piece.find_first_not_of(' ');
      piece.erase(0, first == std::string::npos ? piece.size() : first);
    }
    names.push_back(piece.substr(0, 63));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return names;
}

// The state of one parse. An object is made for each page and dropped afterwards, so no open tag,
// pending blank or skipped frameset carries over to the next page.
class ParseRun {
 public:
  ParseRun(HTMLDocument& document, DocumentOwner& owner, ImageFactory& images)
      : doc_(document), owner_(owner), images_(images), heights_(owner.FontHeights()) {}

  void Run(std::string_view text);

 private:
  using Position = StyleStack::Position;

  void HandleTag(std::string_view name, std::string_view attributeText);
  void HandleText(std::string_view text);
  // Writes `c` at `out`, after the blank pending before it; returns the next position.
  char* WriteChar(char* out, const char* runStart, char c);
  void EmitParagraphBreakIfPending();
  void AppendAlign(int code);
  void BlockStart();

  TextStyle* Current() const { return doc_.styleStack.Current(); }
  StyleProperties CurrentProperties() const { return Current()->GetEffectiveProperties(); }
  // Gives no position when the style stack is full; the end tag then finds nothing to pop.
  std::optional<Position> Push(const StyleProperties& properties, uint8_t flags);
  void PopRemembered(std::optional<Position>& record);
  BaseImage* GetImage(std::string_view url, bool transparent);

  void OnFrameSet(const std::vector<Attribute>& attributes);
  void OnFrameSetEnd();
  void OnFrame(const std::vector<Attribute>& attributes);
  void OnBody(const std::vector<Attribute>& attributes);
  void OnAnchor(const std::vector<Attribute>& attributes);
  void OnImage(const std::vector<Attribute>& attributes);
  void OnParagraph(const std::vector<Attribute>& attributes);
  void OnParagraphEnd();
  void OnHeading(int level);
  void OnFont(const std::vector<Attribute>& attributes);
  void OnFontEnd();

  HTMLDocument& doc_;
  DocumentOwner& owner_;
  ImageFactory& images_;
  const std::array<int, 8>& heights_;

  // Owned by doc_.links; null outside a link. Text and image elements made meanwhile receive it.
  LinkInfo* currentLink_ = nullptr;
  // The position of the style pushed by the open tag of each kind, empty when it pushed none or
  // has been closed.
  std::optional<Position> linkRecord_, strongRecord_, emRecord_, uRecord_;
  // Indexed by heading level minus 1.
  std::optional<Position> headingRecords_[6];
  // FONT tags nest, so their positions form a stack with the innermost last.
  std::vector<Position> fontRecords_;
  size_t skippedFonts_ = 0;  // FONT tags that pushed nothing, so their /FONT pops nothing
  // A break is due before the next text or image. Being a flag, it folds "</P><P>" into one break.
  bool paragraphPending_ = false;
  // Set by the first P or heading, which asks for no break.
  bool firstBlockSeen_ = false;
  // Blanks were read but not yet written. This outlives a text run, so the blank in "one <EM>two"
  // ends up at the start of the second run.
  bool spacePending_ = false;
  bool inTitle_ = false;
  int alignment_ = kTextLeft;
  // A P was opened while the text was centred, so its end goes back to centre and not to left.
  bool centredParagraph_ = false;
  // The open framesets, innermost last. The pointers are plain; the tree under doc_.rootFrameSet
  // owns the objects.
  std::vector<FrameSet*> frameSets_;
  // How many skipped framesets are open, so that their end tags do not close a real one.
  int ignoredFrameSets_ = 0;

  // Scratch space kept from tag to tag and run to run, so that reading them
  // allocates nothing once it has grown.
  std::vector<Attribute> attributes_;
  std::vector<char> run_;
};

void ParseRun::Run(std::string_view text) {
  owner_.Clear();
  doc_.Discard();

  // The bottom of the style stack, which gives Current() a style before any tag is read. Its
  // position is not remembered, so no end tag pops it.
  StyleProperties base;
  base.color = 0;
  base.background = kNoColor;
  base.face = "Times New Roman";
  base.height = heights_[3];
  doc_.styleStack.PushStyle({kStyleAll, doc_.styles.Get(base)});

  const char* p = text.data();
  const char* end = p + text.size();
  std::string_view name, body;
  while (p < end) {
    p = NextToken(p, end, name, body);
    // Title text is added as it stands, without decoding entities or folding blanks, and may come
    // in several tokens. At 250 characters, a further piece of 10 adds only its first 5.
    if (!name.empty())
      HandleTag(name, body);
    else if (!inTitle_)
      HandleText(body);
    else if (doc_.title.size() < 255)
      doc_.title += body.substr(0, 255 - doc_.title.size());
  }
}

std::optional<StyleStack::Position> ParseRun::Push(const StyleProperties& properties, uint8_t flags) {
  // Bounded so that closing an early tag out of order cannot make every
  // later record be recomputed again and again without limit.
  if (doc_.styleStack.Depth() >= HTMLParser::kMaxStyleDepth) return std::nullopt;
  return doc_.styleStack.PushStyle({flags, doc_.styles.Get(properties)});
}

// Does nothing for an end tag without a remembered start. The record is emptied after the pop, so
// a second end tag cannot pop again.
void ParseRun::PopRemembered(std::optional<Position>& record) {
  if (!record) return;
  doc_.styleStack.PopStyle(*record);
  record.reset();
}

void ParseRun::EmitParagraphBreakIfPending() {
  if (!paragraphPending_) return;
  paragraphPending_ = false;
  doc_.elements.Add<DocumentParagraphBreakElement>();
}

// Keeps alignment_ equal to the last align element added; the handlers of end tags decide by it
// whether another one is needed.
void ParseRun::AppendAlign(int code) {
  alignment_ = code;
  doc_.elements.Add<DocumentAlignElement>(code);
}

// Counts only P and heading tags: the first on the page asks for no break, each later one does.
void ParseRun::BlockStart() {
  if (firstBlockSeen_)
    paragraphPending_ = true;
  else
    firstBlockSeen_ = true;
}

bool IsTextBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

char* ParseRun::WriteChar(char* out, const char* runStart, char c) {
  // However many blanks were read, at most one is written, and only when a character follows it.
  if (spacePending_) {
    // A run never starts with a blank after a paragraph break.
    if (!(paragraphPending_ && out == runStart)) *out++ = ' ';
    spacePending_ = false;
  }
  *out++ = c;
  return out;
}

void ParseRun::HandleText(std::string_view text) {
  // The run is never longer than the text and a blank pending from before it.
  if (run_.size() < text.size() + 1) run_.resize(text.size() + 1);
  char* const runStart = run_.data();
  char* out = runStart;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    char c = text[i];
    if (c == '&') {
      // Up to 16 characters after "&", cut at the first ";".
      std::string_view window = text.substr(i + 1, 16);
      size_t semi = window.find(';');
      // Lookup's 0 stands for "no such entity", as does a window without a ";".
      char decoded = semi == std::string_view::npos ? 0 : EntityTable::Lookup(window.substr(0, semi));
      if (decoded) {
        out = WriteChar(out, runStart, decoded);
        // Steps over the "&", the name and the ";": for "&amp;" semi is 3 and i moves by 5.
        i += semi + 2;
      } else {
        // Only the "&" is written; what follows is read again as ordinary text, so "&foo;" appears
        // unchanged.
        out = WriteChar(out, runStart, '&');
        ++i;
      }
    } else if (IsTextBlank(c)) {
      spacePending_ = true;
      ++i;
    } else {
      // A word: the first character settles a pending blank, the rest follow as they are.
      size_t j = i + 1;
      while (j < n && text[j] != '&' && !IsTextBlank(text[j])) ++j;
      out = WriteChar(out, runStart, c);
      std::memcpy(out, text.data() + i + 1, j - i - 1);
      out += j - i - 1;
      i = j;
    }
  }
  const std::string_view run(runStart, static_cast<size_t>(out - runStart));
  // Text of nothing but blanks adds no element, but leaves spacePending_ set for the next run.
  if (run.empty()) return;
  // Must come after the run is built, because WriteChar looks at paragraphPending_ to drop a
  // leading blank, and after the test for an empty run, so that blanks between two tags do not use
  // up the break.
  EmitParagraphBreakIfPending();
  // The run lies in scratch space that the next text overwrites, so the element must not point
  // there; it gets what KeepText returns.
  auto& element = doc_.elements.Add<DocumentTextElement>(doc_.elements.KeepText(run), Current(), currentLink_);
  if (doc_.mouseOverColor != kNoColor && currentLink_) element.SetHoverColor(doc_.mouseOverColor);
}

// Gives the one image of a URL, so two tags with the same address share an object and a single
// request. The value of `transparent` counts only for the tag that creates it. Returns null when
// the URL does not resolve, the extension is unknown or the factory makes nothing.
BaseImage* ParseRun::GetImage(std::string_view url, bool transparent) {
  std::string host, path;
  if (!ResolveURL(std::string(url), owner_.PageLocation(), host, path)) return nullptr;
  std::string key = host + path;
  if (BaseImage* cached = doc_.FindImage(key)) return cached;
  std::optional<ImageKind> kind = KindOf(path);
  if (!kind) return nullptr;
  std::unique_ptr<BaseImage> image = images_.CreateImage(*kind, transparent);
  if (!image) return nullptr;
  BaseImage* raw = image.get();
  // The document takes ownership and the cache keeps a plain pointer. Both are in place before the
  // owner is asked for the data.
  doc_.images.push_back(std::move(image));
  doc_.imageCache[key] = raw;
  owner_.RequestImage(host, path, raw);
  return raw;
}

enum class Tag {
  kOther, kFrameSet, kFrameSetEnd, kFrame, kTitle, kTitleEnd, kBody, kAnchor, kAnchorEnd, kImage, kBreak,
  kParagraph, kParagraphEnd, kCenter, kCenterEnd, kHeading, kHeadingEnd, kFont, kFontEnd, kStrong,
  kStrongEnd, kEm, kEmEnd, kU, kUEnd,
};

// The tag of a name, compared without case; headings carry their level.
Tag TagOf(std::string_view name, int& level) {
  // Few and short: a scan that mostly compares lengths beats hashing the name.
  struct Named {
    std::string_view name;
    Tag tag;
  };
  static constexpr Named kTags[] = {
      {"FRAMESET", Tag::kFrameSet}, {"/FRAMESET", Tag::kFrameSetEnd}, {"FRAME", Tag::kFrame},
      {"TITLE", Tag::kTitle},       {"/TITLE", Tag::kTitleEnd},       {"BODY", Tag::kBody},
      {"A", Tag::kAnchor},          {"/A", Tag::kAnchorEnd},          {"IMG", Tag::kImage},
      {"BR", Tag::kBreak},          {"P", Tag::kParagraph},           {"/P", Tag::kParagraphEnd},
      {"CENTER", Tag::kCenter},     {"/CENTER", Tag::kCenterEnd},     {"FONT", Tag::kFont},
      {"/FONT", Tag::kFontEnd},     {"STRONG", Tag::kStrong},         {"/STRONG", Tag::kStrongEnd},
      {"EM", Tag::kEm},             {"/EM", Tag::kEmEnd},             {"U", Tag::kU},
      {"/U", Tag::kUEnd},
  };
  // 9 is the length of "/FRAMESET", the longest name in the table, and the size of `letters`. A
  // longer tag added to the table needs both raised, or it would be turned away here.
  if (name.empty() || name.size() > 9) return Tag::kOther;
  char letters[9];
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    letters[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view upper(letters, name.size());
  // h skips the slash of an end tag. "/H2" has size 3 and its digit at index 2, giving level 2;
  // "HR" and "H7" fail the test and go on to the table. The size is compared first, so the
  // indexing stays inside the name.
  size_t h = upper[0] == '/' ? 1 : 0;
  if (upper.size() == h + 2 && upper[h] == 'H' && upper[h + 1] >= '1' && upper[h + 1] <= '6') {
    level = upper[h + 1] - '0';
    return h ? Tag::kHeadingEnd : Tag::kHeading;
  }
  for (const Named& known : kTags)
    if (known.name == upper) return known.tag;
  return Tag::kOther;
}

// Sends a tag to its handler. `level` is set only for headings, where it runs from 1 to 6 and so
// fits headingRecords_.
void ParseRun::HandleTag(std::string_view name, std::string_view attributeText) {
  // Every tag's attributes are read, those of unknown tags and comments too.
  ReadAttributes(attributeText, attributes_);
  const std::vector<Attribute>& attributes = attributes_;
  int level = 0;
  switch (TagOf(name, level)) {
    case Tag::kFrameSet: return OnFrameSet(attributes);
    case Tag::kFrameSetEnd: return OnFrameSetEnd();
    case Tag::kFrame: return OnFrame(attributes);
    case Tag::kTitle: inTitle_ = true; return;
    case Tag::kTitleEnd: inTitle_ = false; return;
    case Tag::kBody: return OnBody(attributes);
    case Tag::kAnchor: return OnAnchor(attributes);
    case Tag::kAnchorEnd:
      currentLink_ = nullptr;
      return PopRemembered(linkRecord_);
    case Tag::kImage: return OnImage(attributes);
    case Tag::kBreak: doc_.elements.Add<DocumentLineBreakElement>(); return;
    case Tag::kParagraph: return OnParagraph(attributes);
    case Tag::kParagraphEnd: return OnParagraphEnd();
    case Tag::kCenter: return AppendAlign(kTextCenter);
    case Tag::kCenterEnd:
      // Later paragraph ends go back to left. An alignment that a P has changed inside the CENTER
      // stays: after "<CENTER><P align=right>" the end of the CENTER adds no element.
      centredParagraph_ = false;
      if (alignment_ == kTextCenter) AppendAlign(kTextLeft);
      return;
    case Tag::kHeading: return OnHeading(level);
    case Tag::kHeadingEnd:
      paragraphPending_ = true;
      return PopRemembered(headingRecords_[level - 1]);
    case Tag::kFont: return OnFont(attributes);
    case Tag::kFontEnd: return OnFontEnd();
    case Tag::kStrong:
      // Text that is already bold, in a heading for instance, gets no second record, so the end
      // tag that follows there has nothing of its own to pop. EM and U work the same way.
      if (!Current()->IsBold()) {
        StyleProperties p = CurrentProperties();
        p.bold = true;
        strongRecord_ = Push(p, kStyleBold);
      }
      return;
    case Tag::kStrongEnd: return PopRemembered(strongRecord_);
    case Tag::kEm:
      if (!Current()->IsItalic()) {
        StyleProperties p = CurrentProperties();
        p.italic = true;
        emRecord_ = Push(p, kStyleItalic);
      }
      return;
    case Tag::kEmEnd: return PopRemembered(emRecord_);
    case Tag::kU:
      if (!Current()->IsUnderline()) {
        StyleProperties p = CurrentProperties();
        p.underline = true;
        uRecord_ = Push(p, kStyleUnderline);
      }
      return;
    case Tag::kUEnd: return PopRemembered(uRecord_);
    case Tag::kOther: return;
  }
}

void ParseRun::OnFrameSet(const std::vector<Attribute>& attributes) {
  // Framesets nest only so deep, and one that follows a closed root belongs
  // to no tree: such framesets are skipped with everything inside them, so
  // that no frame is made (or hook asked) for what is never shown.
  if (ignoredFrameSets_ > 0 || static_cast<int>(frameSets_.size()) >= HTMLParser::kMaxFrameSetDepth ||
      (frameSets_.empty() && doc_.rootFrameSet)) {
    ++ignoredFrameSets_;
    return;
  }
  // Scrolling is switched off once, at the first frameset of the page.
  if (!doc_.frameset) {
    doc_.frameset = true;
    owner_.SetScrolling(false);
  }
  auto frameSet = std::make_unique<FrameSet>();
  // Stays valid after the moves below, since moving a unique_ptr does not move the object it owns.
  FrameSet* raw = frameSet.get();
  for (const Attribute& a : attributes) {
    if (Is(a.name, "cols")) {
      std::vector<int> sizes = SplitSizes(a.value);
      // Sizes are appended, so a repeated attribute extends the list.
      raw->cols.insert(raw->cols.end(), sizes.begin(), sizes.end());
    } else if (Is(a.name, "rows")) {
      std::vector<int> sizes = SplitSizes(a.value);
      raw->rows.insert(raw->rows.end(), sizes.begin(), sizes.end());
    }
  }
  if (frameSets_.empty()) {
    doc_.rootFrameSet = std::move(frameSet);
  } else {
    FrameChild child;
    child.frameSet = std::move(frameSet);
    frameSets_.back()->children.push_back(std::move(child));
  }
  frameSets_.push_back(raw);
}

void ParseRun::OnFrameSetEnd() {
  // Skipped framesets lie inside the open ones or after the root, so their ends are counted off
  // first. An end tag with nothing open is ignored.
  if (ignoredFrameSets_ > 0) {
    --ignoredFrameSets_;
    return;
  }
  if (!frameSets_.empty()) frameSets_.pop_back();
}

// Adds a hooked frame or a frame with a page of its own to the innermost open frameset. HOOK wins
// over SRC when both are given. A frame that cannot be made adds no child at all, not an empty
// one.
void ParseRun::OnFrame(const std::vector<Attribute>& attributes) {
  if (frameSets_.empty() || ignoredFrameSets_ > 0) return;
  std::string src, hookName, hookParam;
  bool scrolling = true;
  int minWidth = 0;
  for (const Attribute& a : attributes) {
    if (Is(a.name, "SRC")) src = a.value;
    else if (Is(a.name, "SCROLLING")) scrolling = IsTrueWord(a.value, false);
    else if (Is(a.name, "MINWIDTH") || Is(a.name, "WIDTH")) minWidth = ToInt(a.value);
    else if (Is(a.name, "HOOK")) hookName = a.value;
    else if (Is(a.name, "HOOKPARAM")) hookParam = a.value;
  }
  FrameChild child;
  if (!hookName.empty()) {
    // The cast gives null both for an unknown name and for a hook of another kind.
    auto* hook = dynamic_cast<FrameHook*>(owner_.FindHook(hookName));
    if (!hook) return;
    child.display = std::make_unique<FrameHookDisplay>(hook, hookParam, &owner_);
  } else {
    if (src.empty()) return;
    // Frame pages nest only so deep: a page that frames itself ends here.
    if (owner_.FrameDepth() >= HTMLParser::kMaxFrameDepth) return;
    std::string host, path;
    if (!ResolveURL(src, owner_.PageLocation(), host, path)) return;
    child.display = owner_.CreateFrameDisplay(host, path, scrolling, minWidth);
    if (!child.display) return;
  }
  frameSets_.back()->children.push_back(std::move(child));
}

// An empty value leaves a colour or margin as it was. Links and hover colours are read from the
// document as the elements are made, so a BODY affects only what follows it.
void ParseRun::OnBody(const std::vector<Attribute>& attributes) {
  for (const Attribute& a : attributes) {
    const std::string_view v = a.value;
    if (Is(a.name, "bgcolor")) {
      if (!v.empty()) doc_.background = ColorTable::Parse(v);
    } else if (Is(a.name, "link")) {
      if (!v.empty()) doc_.linkColor = ColorTable::Parse(v);
    } else if (Is(a.name, "alink")) {
      if (!v.empty()) doc_.activeLinkColor = ColorTable::Parse(v);
    } else if (Is(a.name, "vlink")) {
      if (!v.empty()) doc_.visitedLinkColor = ColorTable::Parse(v);
    } else if (Is(a.name, "mlink")) {
      if (!v.empty()) doc_.mouseOverColor = ColorTable::Parse(v);
    } else if (Is(a.name, "text")) {
      if (!v.empty()) {
        // A full style on top of the base one. Its position is not remembered, so it holds for the
        // rest of the page.
        StyleProperties p;
        p.color = ColorTable::Parse(v);
        p.background = kNoColor;
        p.face = "Times New Roman";
        p.height = heights_[3];
        Push(p, kStyleAll);
      }
    } else if (Is(a.name, "leftmargin")) {
      if (!v.empty()) doc_.leftMargin = ToInt(v);
    } else if (Is(a.name, "rightmargin")) {
      if (!v.empty()) doc_.rightMargin = ToInt(v);
    } else if (Is(a.name, "topmargin")) {
      if (!v.empty()) doc_.topMargin = ToInt(v);
    } else if (Is(a.name, "bgproperties")) {
      if (Is(v, "fixed")) doc_.fixedBackground = true;
    } else if (Is(a.name, "background")) {
      // The first background that yields an image stays; one that gave null leaves the way open
      // for a later one.
      if (!doc_.backgroundImage) doc_.backgroundImage = GetImage(v, false);
    }
  }
}

void ParseRun::OnAnchor(const std::vector<Attribute>& attributes) {
  // Pointers, not views, to tell a missing attribute from an empty one: href="" still makes a
  // link, while an anchor with neither href nor hook makes none.
  const std::string_view* href = nullptr;
  const std::string_view* hookName = nullptr;
  std::string hookParam;
  for (const Attribute& a : attributes) {
    if (Is(a.name, "href")) href = &a.value;
    else if (Is(a.name, "hook")) hookName = &a.value;
    else if (Is(a.name, "hookparam")) hookParam = a.value;
  }
  if (!href && !hookName) return;
  auto link = std::make_unique<LinkInfo>(href ? std::string(*href) : std::string());
  // A hook of another kind reaches SetHook as null.
  if (hookName) link->SetHook(dynamic_cast<HyperlinkHook*>(owner_.FindHook(std::string(*hookName))));
  link->SetHookParam(hookParam);
  link->SetDisplay(&owner_);
  // Taken before the move; the object stays where it is when the list takes ownership.
  currentLink_ = link.get();
  doc_.links.push_back(std::move(link));

  StyleProperties p = CurrentProperties();
  p.color = doc_.linkColor;
  // The underline also tells OnHeading to leave the style alone inside a link.
  p.underline = true;
  linkRecord_ = Push(p, kStyleColor);
}

void ParseRun::OnImage(const std::vector<Attribute>& attributes) {
  std::string_view src, msrc, downsrc, disabledsrc;
  int width = 0, height = 0, align = kAlignBottom;
  bool transparent = false;
  for (const Attribute& a : attributes) {
    if (Is(a.name, "src")) src = a.value;
    else if (Is(a.name, "msrc")) msrc = a.value;
    else if (Is(a.name, "downsrc")) downsrc = a.value;
    else if (Is(a.name, "disabledsrc")) disabledsrc = a.value;
    else if (Is(a.name, "width")) { if (!a.value.empty()) width = ToInt(a.value); }
    else if (Is(a.name, "height")) { if (!a.value.empty()) height = ToInt(a.value); }
    else if (Is(a.name, "align")) align = ImageAlignCode(a.value);
    else if (Is(a.name, "trans")) transparent = IsTrueWord(a.value, true);
  }
  // A blank before an image is dropped, even when the tag has no src; one after it is noted anew
  // by the next text.
  spacePending_ = false;
  if (src.empty()) return;
  // Comes before the image is looked up, so the break is written even if no image can be made.
  EmitParagraphBreakIfPending();
  BaseImage* image = GetImage(src, transparent);
  if (!image) return;
  // Both sizes must be given, since one alone is ignored. The size is set on the shared image, so
  // it holds for every element that uses this URL.
  if (width != 0 && height != 0) image->SetSize(width, height);
  auto& element = doc_.elements.Add<DocumentImageElement>(image, align, currentLink_);
  // The other pictures go through the same cache and are requested now, not when they are first
  // shown.
  if (!msrc.empty()) element.SetHoverImage(GetImage(msrc, transparent));
  if (!disabledsrc.empty()) element.SetDisabledImage(GetImage(disabledsrc, transparent));
  if (!downsrc.empty()) element.SetDownImage(GetImage(downsrc, transparent));
}

void ParseRun::OnParagraph(const std::vector<Attribute>& attributes) {
  BlockStart();
  // Looked at before the align attribute is applied, so that "<CENTER><P align=left>" still
  // remembers the centring it has to return to.
  if (alignment_ == kTextCenter) centredParagraph_ = true;
  for (const Attribute& a : attributes) {
    if (!Is(a.name, "align")) continue;
    if (Is(a.value, "left")) AppendAlign(kTextLeft);
    else if (Is(a.value, "center")) AppendAlign(kTextCenter);
    else if (Is(a.value, "right")) AppendAlign(kTextRight);
  }
}

// Puts back the alignment around the paragraph: after "<CENTER><P align=right>" it adds centre,
// after a right-aligned P elsewhere it adds left. Nothing is added when the alignment already
// fits.
void ParseRun::OnParagraphEnd() {
  paragraphPending_ = true;
  if (!centredParagraph_ && alignment_ != kTextLeft) AppendAlign(kTextLeft);
  if (centredParagraph_ && alignment_ != kTextCenter) AppendAlign(kTextCenter);
}

void ParseRun::OnHeading(int level) {
  BlockStart();
  if (Current()->IsUnderline()) return;  // a heading inside a link keeps the link's look
  StyleProperties p = CurrentProperties();
  // Level 1 takes heights_[6] and level 6 takes heights_[1], the same scale that FONT sizes use.
  p.height = heights_[7 - level];
  p.bold = true;
  p.underline = false;
  headingRecords_[level - 1] = Push(p, kStyleHeight);
}

// Collects the changes in a copy of the current properties, with a flag for each one that the tag
// really sets, and pushes them as one record.
void ParseRun::OnFont(const std::vector<Attribute>& attributes) {
  StyleProperties p = CurrentProperties();
  uint8_t flags = 0;
  std::vector<std::string> alternatives;
  for (const Attribute& a : attributes) {
    if (Is(a.name, "color")) {
      if (a.value.empty()) continue;
      p.color = ColorTable::Parse(a.value);
      flags |= kStyleColor;
    } else if (Is(a.name, "face")) {
      std::vector<std::string> names = SplitFaces(a.value);
      p.face = names.front();
      alternatives.assign(names.begin() + 1, names.end());
      flags |= kStyleFace;
    } else if (Is(a.name, "size")) {
      if (a.value.empty()) continue;
      int n = ToInt(a.value);
      // A signed size counts from 3, the size of the base style, and not from the current one:
      // "+1" gives 4 and "-2" gives 1. Reading the first character is allowed because empty values
      // were passed over above.
      if (a.value[0] == '+' || a.value[0] == '-') n += 3;
      // heights_ has eight entries, so "9" becomes 7 and "-5", which is -2 by now, becomes 0.
      n = std::max(0, std::min(7, n));
      p.height = heights_[n];
      flags |= kStyleHeight;
    }
  }
  // Tested here and not left to Push, because the tag must be counted for its end tag to match.
  if (doc_.styleStack.Depth() >= HTMLParser::kMaxStyleDepth) {
    ++skippedFonts_;
    return;
  }
  TextStyle* style = doc_.styles.Get(p);
  // A style that reports another face than the one asked for sends the search on to the next name.
  // It stops at the first match; if none matches, the style of the last name tried is used.
  if (strcasecmp(style->GetFaceName().c_str(), p.face.c_str()) != 0) {
    for (const std::string& alternative : alternatives) {
      p.face = alternative;
      style = doc_.styles.Get(p);
      if (strcasecmp(style->GetFaceName().c_str(), alternative.c_str()) == 0) break;
    }
  }
  // Pushed even when no flag is set, so that each /FONT finds the record of its own tag.
  fontRecords_.push_back(doc_.styleStack.PushStyle({flags, style}));
}

void ParseRun::OnFontEnd() {
  // Tags that pushed nothing are counted off before a real record is popped.
  if (skippedFonts_ > 0) {
    --skippedFonts_;
    return;
  }
  if (fontRecords_.empty()) return;
  doc_.styleStack.PopStyle(fontRecords_.back());
  fontRecords_.pop_back();
}

}  // namespace

void HTMLParser::ParseHTML(std::string_view text, HTMLDocument& document, DocumentOwner& owner, ImageFactory& images) {
  // A page is a zero-terminated text: a body with a zero byte in it ends
  // there, whichever form the caller holds it in.
  ParseRun(document, owner, images).Run(text.substr(0, text.find('\0')));
}

void HTMLParser::ParseHTML(const char* text, HTMLDocument& document, DocumentOwner& owner, ImageFactory& images) {
  // A null text only empties the owner and the document. An empty text goes through a full run
  // instead, which also pushes the base style.
  if (!text) {
    owner.Clear();
    document.Discard();
    return;
  }
  ParseHTML(std::string_view(text), document, owner, images);
}

}  // namespace html
