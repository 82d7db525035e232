// Download queues against the scripted server's held replies: six running
// at most, finished requests handed back in the order they were started,
// and Clear leaving running requests to their manager.

#include <gtest/gtest.h>

#include "NetPeers.h"
#include "html/DownloadQueue.h"
#include "html/HTTPRequestMgr.h"

namespace html {
namespace {

using html_net::Eventually;

class QueueNet : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = html_net::CaseFolder();
    ASSERT_TRUE(manager_.SetCacheDir(folder_ + "/cache"));
  }
  std::vector<HTTPRequest*> AddHeld(DownloadQueue& queue, const std::string& host, int count) {
    std::vector<HTTPRequest*> requests;
    for (int i = 1; i <= count; ++i) {
      requests.push_back(manager_.CreateRequest(host, "/hold/r" + std::to_string(i), false));
      queue.Add(requests.back());
    }
    return requests;
  }
  // Polls the queue until it hands back a request.
  HTTPRequest* Take(DownloadQueue& queue) {
    HTTPRequest* taken = nullptr;
    EXPECT_TRUE(Eventually([&] { return (taken = queue.TakeFinished()) != nullptr; }));
    return taken;
  }

  std::string folder_;
  HTTPRequestMgr manager_{""};
};

TEST_F(QueueNet, SixRunAndFinishedRequestsComeBackInStartOrder) {
  html_net::FaultServer server("hold", folder_);
  DownloadQueue queue(manager_);
  std::vector<HTTPRequest*> requests = AddHeld(queue, server.Host(), 8);
  EXPECT_EQ(queue.RunningCount(), 6u);
  EXPECT_EQ(queue.QueuedCount(), 2u);
  ASSERT_TRUE(Eventually([&] { return server.Count("HIT") == 6; }));
  EXPECT_EQ(requests[6]->GetState(), HTTPRequest::kCreated);

  // The second is done, but the first still runs: nothing comes back yet.
  server.Open("r2");
  ASSERT_TRUE(Eventually([&] { return requests[1]->Finished(); }));
  EXPECT_EQ(queue.TakeFinished(), nullptr);

  server.Open("r1");
  HTTPRequest* first = Take(queue);
  EXPECT_EQ(first, requests[0]);
  EXPECT_EQ(std::string(first->Data(), first->Size()), "r1");
  // Taking the first started the seventh.
  EXPECT_EQ(queue.RunningCount(), 6u);
  EXPECT_EQ(queue.QueuedCount(), 1u);
  EXPECT_NE(requests[6]->GetState(), HTTPRequest::kCreated);
  first->Release();
  EXPECT_EQ(queue.TakeFinished(), requests[1]);
  requests[1]->Release();

  for (int i = 8; i >= 3; --i) server.Open("r" + std::to_string(i));
  for (int i = 3; i <= 8; ++i) {
    HTTPRequest* taken = Take(queue);
    ASSERT_EQ(taken, requests[i - 1]);
    EXPECT_EQ(taken->GetState(), HTTPRequest::kDone);
    taken->Release();
  }
  EXPECT_EQ(queue.RunningCount(), 0u);
  EXPECT_EQ(manager_.RequestCount(), 0u);
}

TEST_F(QueueNet, ClearForgetsRequestsThatRunOnWithTheirManager) {
  html_net::FaultServer server("hold", folder_);
  std::vector<HTTPRequest*> requests;
  {
    DownloadQueue queue(manager_);
    requests = AddHeld(queue, server.Host(), 3);
    ASSERT_TRUE(Eventually([&] { return server.Count("HIT") == 3; }));
    queue.Clear();
    EXPECT_EQ(queue.RunningCount(), 0u);
    EXPECT_EQ(queue.TakeFinished(), nullptr);
  }
  for (int i = 1; i <= 3; ++i) server.Open("r" + std::to_string(i));
  for (HTTPRequest* r : requests) {
    ASSERT_TRUE(Eventually([&] { return r->Finished(); }));
    EXPECT_EQ(r->GetState(), HTTPRequest::kDone);
  }
  EXPECT_EQ(manager_.RequestCount(), 3u);
  for (HTTPRequest* r : requests) r->Release();
  EXPECT_EQ(manager_.RequestCount(), 0u);
}

}  // namespace
}  // namespace html
