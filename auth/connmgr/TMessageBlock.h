#pragma once
#include <atomic>
#include <cstdint>

namespace connmgr {

// One reference-counted message: a fixed header and its payload. Outgoing
// payloads are a u16 (message length + 2) and the message; received payloads
// are what CopyFrame wrote. Release may run on any thread.
class TMessageBlock {
 public:
  static constexpr uint32_t kHeaderWord = 20;
  // A block with room for payloadLength bytes; null when allocation fails.
  static TMessageBlock* Create(int payloadLength, uint16_t connectionIndex, uint32_t now);
  // Drops one reference; the last frees the block.
  void Release();
  void AddRef() { refCount_.fetch_add(1); }
  uint8_t* Payload() { return payload_; }
  int PayloadLength() const { return payloadLength_; }
  uint16_t ConnectionIndex() const { return connectionIndex_; }
  uint32_t CreationTime() const { return creationTime_; }
  uint32_t HeaderWord() const { return headerWord_; }
  uint16_t Kind() const { return kind_; }

 private:
  TMessageBlock() = default;
  ~TMessageBlock() = default;
  uint32_t headerWord_ = kHeaderWord;
  uint16_t connectionIndex_ = 0;
  uint16_t kind_ = 1;
  uint32_t creationTime_ = 0;
  std::atomic<uint32_t> refCount_{1};
  int payloadLength_ = 0;
  uint8_t* payload_ = nullptr;
};

}  // namespace connmgr
