#pragma once
// One event: a code, its sender and six typed parameter slots whose texts and
// byte blocks live in the message's own 1539-byte pool. A message owns its
// data: copying one copies the pool, so a copy never refers to the original.
//
// Only the used part of the pool is copied (events travel through every
// queue, and most use a few dozen bytes of it). The byte after the used part
// is always 0, and one guard byte follows the pool, so a text read from the
// pool ends inside this message whatever lies beyond its used part.

#include <cstddef>
#include <cstdint>
#include <cstring>

class EventHandler;

class Msg {
 public:
  static constexpr int kSlotCount = 6;
  static constexpr size_t kPoolSize = 1539;

  // Slot types, as stored.
  enum ParamType : int32_t {
    kEmpty = -1,
    kLong = 0,
    kShort = 2,   // stored sign-extended
    kUShort = 3,
    kPointer = 4,
    kULong = 5,
    kString = 6,  // text in the pool
    kBlock = 7,   // byte block in the pool
  };

  Msg() { pool_[0] = '\0'; }
  explicit Msg(int32_t code) {
    head_.code = code;
    pool_[0] = '\0';
  }
  virtual ~Msg() = default;
  // In the header: every event is copied into each queue it reaches, and a
  // call for each copy cost as much as the copy.
  Msg(const Msg& other) {
    copyHead(other);
    copyPool(other);
  }
  Msg& operator=(const Msg& other) {
    if (this != &other) {
      copyHead(other);
      copyPool(other);
    }
    return *this;
  }

  // Clears code, sender, every slot and the pool.
  void Reset();
  void SetCode(int32_t code) { head_.code = code; }
  int32_t GetCode() const { return head_.code; }
  void SetSender(EventHandler* sender) { head_.sender = sender; }
  EventHandler* GetSender() const { return head_.sender; }

  // Scalar slots; a slot index outside 0..5 is ignored.
  void SetParamLong(int i, int32_t value) { setScalar(i, kLong, static_cast<uintptr_t>(static_cast<intptr_t>(value))); }
  void SetParamShort(int i, int16_t value) { setScalar(i, kShort, static_cast<uintptr_t>(static_cast<intptr_t>(value))); }
  void SetParamUShort(int i, uint16_t value) { setScalar(i, kUShort, value); }
  void SetParamULong(int i, uint32_t value) { setScalar(i, kULong, value); }
  void SetParamPointer(int i, const void* value) { setScalar(i, kPointer, reinterpret_cast<uintptr_t>(value)); }

  // Appends `length` bytes of `data` to the pool (0: a text with its
  // terminator); the last copied byte becomes 0. Data beyond the pool's end
  // is cut, and a cut text keeps its terminator.
  void SetParamString(int i, const char* data, size_t length = 0);
  // A text of exactly `n` characters, none of them 0 (a word or a view into
  // a line), stored with its terminator as SetParamString would store it,
  // without measuring it again.
  void SetParamText(int i, const char* text, size_t n);
  // Appends `n` bytes unchanged (cut at the pool's end).
  void SetParamBlock(int i, const void* data, size_t n);

  // Types 0-5: the value; 6 and 7: the address of the data in this
  // message's pool; empty or out-of-range slot: 0.
  uintptr_t GetParam(int i) const {
    if (!validSlot(i)) return 0;
    switch (head_.types[i]) {
      case kString:
      case kBlock:
        return reinterpret_cast<uintptr_t>(pool_ + head_.values[i]);
      case kEmpty:
        return 0;
      default:
        return head_.values[i];
    }
  }
  int32_t GetParamLong(int i) const { return static_cast<int32_t>(GetParam(i)); }
  uint32_t GetParamULong(int i) const { return static_cast<uint32_t>(GetParam(i)); }
  int16_t GetParamShort(int i) const { return static_cast<int16_t>(GetParam(i) & 0xFFFF); }
  uint16_t GetParamUShort(int i) const { return static_cast<uint16_t>(GetParam(i) & 0xFFFF); }
  void* GetParamPointer(int i) const { return reinterpret_cast<void*>(GetParam(i)); }
  // The text of a type-6 or type-7 slot, "" for any other slot.
  const char* GetParamText(int i) const {
    if (!validSlot(i) || !holdsPoolData(i) || head_.lengths[i] == 0) return "";
    return pool_ + head_.values[i];
  }
  // Copies the slot's text into `buffer`: at most size - 1 characters and never
  // past the slot's stored length; always terminated (size > 0).
  void GetParamString(int i, char* buffer, size_t size) const;
  // Copies up to `n` bytes of the slot's pool data, bounded by its stored
  // length; the rest of the `n` bytes is zeroed. Returns the bytes copied.
  size_t CopyParamBlock(int i, void* buffer, size_t n) const;

  int32_t GetParamType(int i) const;
  uint16_t GetParamLength(int i) const;
  uint16_t GetPoolUsed() const { return head_.poolUsed; }

 private:
  static bool validSlot(int i) { return i >= 0 && i < kSlotCount; }
  void setScalar(int i, int32_t type, uintptr_t value) {
    if (!validSlot(i)) return;
    head_.types[i] = static_cast<int8_t>(type);
    head_.values[i] = value;
    head_.lengths[i] = 0;
  }
  // Appends `length` bytes: `available` of them from data, zeros after.
  void appendToPool(int i, int32_t type, const void* data, size_t available, size_t length, bool terminate);
  // The head in three parts, the sender on its own: posting stamps the
  // sender just before the copy into the queue, and a wide load across
  // that fresh store (with the fields beside it) waits until it is written.
  void copyHead(const Msg& other) {
    std::memcpy(static_cast<void*>(&head_), &other.head_, offsetof(Head, sender));
    head_.sender = other.head_.sender;
    std::memcpy(head_.values, other.head_.values, sizeof head_.values);
  }
  // The used part of the other's pool, after its head was copied. Most
  // messages use a few dozen bytes: fixed-size blocks (which may take a few
  // unused bytes along) cost less than a call to memcpy for them.
  void copyPool(const Msg& other) {
    const size_t used = head_.poolUsed;
    if (used >= kBlockCopyLimit) {
      std::memcpy(pool_, other.pool_, used);
    } else {
      for (size_t at = 0; at < used; at += kCopyBlock) std::memcpy(pool_ + at, other.pool_ + at, kCopyBlock);
    }
    pool_[used] = '\0';
  }
  static constexpr size_t kCopyBlock = 32;
  static constexpr size_t kBlockCopyLimit = 8 * kCopyBlock;
  static_assert(kBlockCopyLimit + kCopyBlock <= kPoolSize + 1, "block copies stay inside the pool");
  bool holdsPoolData(int i) const { return head_.types[i] == kString || head_.types[i] == kBlock; }

  // Everything but the pool, copied whole: the slots' types, lengths and
  // values each in an array of their own, so the whole head is 80 bytes
  // (the fields of a slot side by side pad it to 120), and every event is
  // copied several times on its way.
  struct Head {
    int32_t code = 0;
    uint16_t poolUsed = 0;
    int8_t types[kSlotCount] = {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
    uint16_t lengths[kSlotCount] = {};
    EventHandler* sender = nullptr;
    uintptr_t values[kSlotCount] = {};  // pointer-wide: a slot may carry a pointer
  };
  static_assert(sizeof(Head) == 80, "the head is copied whole with every event");

  Head head_;
  // Bytes past pool_[head_.poolUsed] are not kept: nothing reads them.
  char pool_[kPoolSize + 1];
};

// The empty message (code 0), for resetting a message by assignment.
extern const Msg xEmptyMsg;
