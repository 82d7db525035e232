#pragma once
// A table of records reached by 1-based 16-bit handles: a growable array of
// items threaded into an in-use chain (newest at the head) and a free chain.
// Handle h names item h - 1; 0 means none. The file, socket and HTTP request
// tables derive from it. Game thread only.

#include <cstdint>

struct xDEQItem {
  uintptr_t data = 0;   // pointer-wide: usually the caller's record
  uint32_t flags = 0;   // a 16-bit flag word
  int16_t previous = 0;
  int16_t next = 0;
  bool inUse = false;
};

class xDEQList {
 public:
  // Handles are 16-bit signed: the array never grows past this.
  static constexpr int32_t kMaxCapacity = 32767;

  // An empty list with no array; IDEQList must follow before use.
  xDEQList();
  virtual ~xDEQList();
  // Copies make their own item array, so each list frees only its own.
  xDEQList(const xDEQList& other);
  xDEQList& operator=(const xDEQList& other);

  // Resets the counters, stores the grow step and expands once.
  void IDEQList(int16_t growStep);

  // Virtual operations, in slot order.
  // Adds grow-step items to the free chain; raises 1 when it cannot.
  virtual void Expand();
  virtual uintptr_t GetDataItem(int16_t handle);
  virtual uint32_t GetUserFlags(int16_t handle);
  virtual int16_t GetInUseCount();
  virtual int16_t GetInUseHead();
  virtual int16_t GetInUseTail();
  virtual int16_t GetFreeHead();
  virtual int16_t GetNext(int16_t handle);
  virtual int16_t GetPrev(int16_t handle);
  virtual int16_t IsEmpty();
  virtual int16_t IsFull();
  // ReleaseRef keeping the data, for a later ReserveCached.
  virtual int16_t ReleaseCached(int16_t handle);
  // Moves an in-use item to the free chain (clearing its data when `clear`);
  // returns 1, or 0 for a handle that is not in use (refused).
  virtual int16_t ReleaseRef(int16_t handle, int16_t clear);
  // ReserveRef that keeps the item's old data; the flags are not used.
  virtual int16_t ReserveCached(uint16_t flags);
  // Takes the first free item to the head of the in-use chain; stores data
  // and flags (zero-extended) when `set`. Returns the handle (0 when the list
  // cannot grow and no frame caught the raise).
  virtual int16_t ReserveRef(uintptr_t data, uint16_t flags, int16_t set);
  // Stores the data and returns the old value (0 for an invalid handle).
  virtual uintptr_t SetDataItem(int16_t handle, uintptr_t data);
  // Stores the flags sign-extended to 32 bits.
  virtual void SetUserFlags(int16_t handle, int16_t flags);

  // The item, or null for a handle outside 1..capacity.
  xDEQItem* xlat(int16_t handle);
  int16_t GetCapacity() const { return capacity_; }
  bool IsInUse(int16_t handle);

 protected:
  // Puts `handle` at the head of the chain that starts at `head`.
  void PushOne(int16_t handle, int16_t& head);
  // Takes the head item off the chain that starts at `head`.
  void PopOne(int16_t& head);

 private:
  void copyFrom(const xDEQList& other);

  int16_t capacity_ = 0;
  int16_t growStep_ = 0;
  int16_t inUseCount_ = 0;
  int16_t inUseHead_ = 0;
  int16_t inUseTail_ = 0;
  int16_t freeHead_ = 0;
  xDEQItem* items_ = nullptr;
};
