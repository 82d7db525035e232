/*
 * Hands out integer handles for array items and keeps each item on a free or an in-use chain. The
 * chains link by handle, not by address, so the array can move when it grows. IDEQList must run
 * first, as it makes the first free items through Expand. ReserveRef then takes the head of the
 * free chain, growing the array when that chain is empty, and ReleaseRef puts an item back at that
 * head, so the handle freed last is reused first.
 */
#include "duvo/core/xDEQList.h"

#include <cstdlib>
#include <cstring>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"

xDEQList::xDEQList() = default;

xDEQList::~xDEQList() { std::free(items_); }

xDEQList::xDEQList(const xDEQList& other) { copyFrom(other); }

xDEQList& xDEQList::operator=(const xDEQList& other) {
  if (this != &other) {
    std::free(items_);
    items_ = nullptr;
    copyFrom(other);
  }
  return *this;
}

void xDEQList::copyFrom(const xDEQList& other) {
  // The fields are emptied before the allocation, so a failure leaves a valid empty list.
  capacity_ = 0;
  growStep_ = other.growStep_;
  inUseCount_ = inUseHead_ = inUseTail_ = freeHead_ = 0;
  if (other.capacity_ > 0 && other.items_) {
    items_ = static_cast<xDEQItem*>(std::malloc(sizeof(xDEQItem) * static_cast<size_t>(other.capacity_)));
    if (!items_) {
      xThrow(ERR_NO_MEMORY);
      return;
    }
    // Links are positions in the array, so a plain byte copy carries both chains over intact.
    std::memcpy(static_cast<void*>(items_), other.items_, sizeof(xDEQItem) * static_cast<size_t>(other.capacity_));
  }
  capacity_ = items_ ? other.capacity_ : 0;
  inUseCount_ = other.inUseCount_;
  inUseHead_ = other.inUseHead_;
  inUseTail_ = other.inUseTail_;
  freeHead_ = other.freeHead_;
}

void xDEQList::IDEQList(int16_t growStep) {
  inUseHead_ = inUseTail_ = inUseCount_ = 0;
  freeHead_ = 0;
  capacity_ = 0;
  std::free(items_);
  items_ = nullptr;
  // A step below 1 would leave Expand with no item to add.
  growStep_ = growStep > 0 ? growStep : 1;
  Expand();
}

void xDEQList::Expand() {
  // Summed in 32 bits so that passing the limit is noticed: capacity 32760 with step 10 gives
  // 32770 and raises.
  int32_t grown = static_cast<int32_t>(capacity_) + growStep_;
  if (grown > kMaxCapacity) {
    xThrow(ERR_NO_MEMORY);
    return;
  }
  auto* array = static_cast<xDEQItem*>(std::malloc(sizeof(xDEQItem) * static_cast<size_t>(grown)));
  if (!array) {
    xThrow(ERR_NO_MEMORY);
    return;
  }
  if (items_) std::memcpy(static_cast<void*>(array), items_, sizeof(xDEQItem) * static_cast<size_t>(capacity_));
  // Threads only the new items: growing from 4 to 8 links 5 to 6, 7, 8 and then 0, the end.
  for (int32_t h = capacity_ + 1; h <= grown; ++h) {
    xDEQItem& item = array[h - 1];
    item = xDEQItem{};
    item.next = static_cast<int16_t>(h < grown ? h + 1 : 0);
  }
  // Pointers obtained from xlat before this point are dead afterwards; handles stay good.
  std::free(items_);
  items_ = array;
  // Replaces the free chain instead of joining it, so Expand relies on that chain being empty, as
  // it is when IDEQList and ReserveRef call it.
  freeHead_ = static_cast<int16_t>(capacity_ + 1);
  capacity_ = static_cast<int16_t>(grown);
}

xDEQItem* xDEQList::xlat(int16_t handle) {
  if (handle < 1 || handle > capacity_ || items_ == nullptr) return nullptr;
  return &items_[handle - 1];
}

bool xDEQList::IsInUse(int16_t handle) {
  xDEQItem* item = xlat(handle);
  return item && item->inUse;
}

uintptr_t xDEQList::GetDataItem(int16_t handle) {
  xDEQItem* item = xlat(handle);
  return item ? item->data : 0;
}

uint32_t xDEQList::GetUserFlags(int16_t handle) {
  xDEQItem* item = xlat(handle);
  return item ? item->flags : 0;
}

int16_t xDEQList::GetInUseCount() { return inUseCount_; }
int16_t xDEQList::GetInUseHead() { return inUseHead_; }
int16_t xDEQList::GetInUseTail() { return inUseTail_; }
int16_t xDEQList::GetFreeHead() { return freeHead_; }

// Both chains use the same link fields, so this walks whichever chain the item is on.
int16_t xDEQList::GetNext(int16_t handle) {
  xDEQItem* item = xlat(handle);
  return item ? item->next : 0;
}

int16_t xDEQList::GetPrev(int16_t handle) {
  xDEQItem* item = xlat(handle);
  return item ? item->previous : 0;
}

int16_t xDEQList::IsEmpty() { return inUseCount_ == 0 ? 1 : 0; }
int16_t xDEQList::IsFull() { return inUseCount_ == capacity_ ? 1 : 0; }

int16_t xDEQList::ReleaseCached(int16_t handle) { return ReleaseRef(handle, 0); }

int16_t xDEQList::ReleaseRef(int16_t handle, int16_t clear) {
  xDEQItem* item = xlat(handle);
  // A handle that is not in use (never reserved, or released twice) is
  // refused: threading it again would corrupt both chains.
  if (!item || !item->inUse) return 0;
  // Without `clear` the data stays in the item, and the next reserve with `set` 0 finds it there.
  if (clear) item->data = 0;
  // Unlink completely whichever position the item holds (head, tail, middle
  // or the only one), so no chain end keeps pointing at a freed item.
  int16_t previous = item->previous;
  // Both links are read and the neighbours joined before PushOne overwrites them. With the chain
  // 3, 2, 1, releasing 2 makes 3 point to 1 and 1 back to 3.
  int16_t next = item->next;
  if (previous) {
    xlat(previous)->next = next;
  } else {
    inUseHead_ = next;
  }
  if (next) {
    xlat(next)->previous = previous;
  } else {
    inUseTail_ = previous;
  }
  item->inUse = false;
  PushOne(handle, freeHead_);
  --inUseCount_;
  return 1;
}

int16_t xDEQList::ReserveCached(uint16_t) { return ReserveRef(0, 0, 0); }

int16_t xDEQList::ReserveRef(uintptr_t data, uint16_t flags, int16_t set) {
  if (freeHead_ == 0) {
    Expand();
    // With no frame open a failed Expand returns here instead of unwinding, so the chain is tested
    // again.
    if (freeHead_ == 0) return 0;
  }
  int16_t handle = freeHead_;
  // The pop must come first: it reads the item's next link, which the push replaces.
  PopOne(freeHead_);
  bool wasEmpty = inUseHead_ == 0;
  PushOne(handle, inUseHead_);
  // The first item is both head and tail; later ones enter at the head and leave the tail alone.
  if (wasEmpty) inUseTail_ = handle;
  xDEQItem* item = xlat(handle);
  item->inUse = true;
  if (set) {
    item->data = data;
    item->flags = flags;  // zero-extended
  }
  ++inUseCount_;
  return handle;
}

uintptr_t xDEQList::SetDataItem(int16_t handle, uintptr_t data) {
  xDEQItem* item = xlat(handle);
  if (!item) return 0;
  uintptr_t old = item->data;
  item->data = data;
  return old;
}

void xDEQList::SetUserFlags(int16_t handle, int16_t flags) {
  // Flags of -1 become 0xFFFFFFFF here, while ReserveRef stores the same 16 bits as 0x0000FFFF.
  if (xDEQItem* item = xlat(handle)) item->flags = static_cast<uint32_t>(static_cast<int32_t>(flags));
}

void xDEQList::PushOne(int16_t handle, int16_t& head) {
  xDEQItem* item = xlat(handle);
  if (!item) return;
  item->next = head;
  if (head) xlat(head)->previous = handle;
  item->previous = 0;
  head = handle;
}

void xDEQList::PopOne(int16_t& head) {
  xDEQItem* item = xlat(head);
  if (!item) {
    head = 0;
    return;
  }
  if (item->next) {
    xlat(item->next)->previous = item->previous;
    head = item->next;
  } else {
    head = 0;
  }
}
