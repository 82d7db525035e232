#pragma once
// The document's elements in reading order. The elements and the text of the
// text runs live in one arena that grows in large blocks and is let go whole:
// a page of many short runs costs a few allocations, not several a run, and
// its elements lie side by side in memory, in the order they are read.
// Clearing destroys the elements front to back (a hooked one unregisters
// then), and only after that lets the memory go.

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "html/DocumentElement.h"

namespace html {

class DocumentElementList {
 public:
  // Ends an element's life; its memory belongs to the arena.
  struct Destroy {
    void operator()(DocumentElement* element) const { element->~DocumentElement(); }
  };
  using Handle = std::unique_ptr<DocumentElement, Destroy>;

  DocumentElementList();
  ~DocumentElementList() { clear(); }
  DocumentElementList(const DocumentElementList&) = delete;
  DocumentElementList& operator=(const DocumentElementList&) = delete;

  // Makes an element at the end of the list; it lives until clear().
  template <class T, class... Args>
  T& Add(Args&&... args) {
    T* element = new (arena_.allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    Handle handle(element);
    handles_.push_back(std::move(handle));
    return *element;
  }
  // A copy of `text` kept with the elements, for a text run to point to.
  std::string_view KeepText(std::string_view text);

  size_t size() const { return handles_.size(); }
  bool empty() const { return handles_.empty(); }
  const Handle& front() const { return handles_.front(); }
  std::vector<Handle>::const_iterator begin() const { return handles_.begin(); }
  std::vector<Handle>::const_iterator end() const { return handles_.end(); }
  // Destroys every element, first to last, then lets their memory go.
  void clear();

 private:
  std::vector<Handle> handles_;
  std::pmr::monotonic_buffer_resource arena_;
};

}  // namespace html
