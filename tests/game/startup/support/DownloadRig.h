#pragma once
// What the download objects need around them in a test: the base library's
// file, socket, request-queue and decompression layers, a parent that
// records every message posted to it, and a loop that runs the object tree
// and the thread's messages until a condition holds.

#include <plat/socket.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/Msg.h"
#include "duvo/core/xError.h"
#include "duvo/io/xDecompress.h"
#include "duvo/io/xFile.h"
#include "duvo/io/xSock.h"
#include "duvo/io/xSockQ.h"
#include "support/Pump.h"

// Started in the order the game client starts them; stopped in reverse.
class DownloadLayers {
 public:
  DownloadLayers() {
    xFileStartup(50);
    plat::WSADATA data;
    xSockStartup(nullptr, 0x0101, &data, 12);
    xSockQStartup(16, "", 60000, -1);
    xDecompressStartup();
  }
  ~DownloadLayers() {
    xDecompressCleanup();
    xSockQCleanup();
    xSockCleanup();
    xFileCleanup();
  }
};

// The root of the test's object tree: keeps what its children post to it.
class RecordingParent : public EventHandler {
 public:
  RecordingParent() : EventHandler(nullptr) {}
  int ReceiveEvent(Msg& event) override {
    messages.push_back(event);
    if (onMessage) onMessage(event);
    return 1;
  }
  int count(int32_t code) const {
    int n = 0;
    for (const Msg& m : messages) n += m.GetCode() == code;
    return n;
  }
  // The statuses of the ET_TransferStatus messages, in order.
  std::vector<int32_t> statuses() const {
    std::vector<int32_t> out;
    for (const Msg& m : messages)
      if (m.GetCode() == ET_TransferStatus) out.push_back(EventArgs::TransferStatus(m));
    return out;
  }
  bool hasStatus(int32_t status) const {
    for (int32_t s : statuses())
      if (s == status) return true;
    return false;
  }
  const Msg* last(int32_t code) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
      if (it->GetCode() == code) return &*it;
    return nullptr;
  }

  std::vector<Msg> messages;
  std::function<void(const Msg&)> onMessage;
};

// Runs the tree (one execute step per pass, under a frame) and the thread's
// messages until done() holds, a code is raised, or limitMs pass. Returns
// the code raised (0 when none); *finished tells whether done() held.
inline int16_t runTree(EventHandler& root, const std::function<bool()>& done, int limitMs = 20000,
                       bool* finished = nullptr) {
  int16_t raised = 0;
  bool held = pump::until([&] { return raised != 0 || done(); }, limitMs, [&] {
    if (!raised) raised = xGuard([&] { root.execute(); });
  });
  if (finished) *finished = held && raised == 0 && done();
  return raised;
}
