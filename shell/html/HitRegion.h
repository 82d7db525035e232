#pragma once
// A rectangle of a laid-out piece of a link, in document coordinates, right
// and bottom exclusive.

namespace html {

class DocumentElement;
class LinkInfo;

struct HitRegion {
  int left = 0, top = 0, right = 0, bottom = 0;
  LinkInfo* link = nullptr;
  DocumentElement* element = nullptr;  // the DocumentTextElement or DocumentImageElement
};

}  // namespace html
