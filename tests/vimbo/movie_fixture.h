#pragma once
// Builds movies from descriptions and runs them in a player with a TestHost.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/vimbo/test_host.h"
#include "tools/swf/swf_description.h"
#include "vimbo/core/movie_player.h"
#include "vimbo/core/scene_dump.h"

namespace vimbo::test {

inline std::vector<uint8_t> MovieFrom(const std::string& description) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(swf::ParseMovieDescription(description, bytes, error)) << error;
  return bytes;
}

struct RunningMovie {
  TestHost host;
  std::unique_ptr<MoviePlayer> player = std::make_unique<MoviePlayer>(&host);

  void Load(const std::vector<uint8_t>& bytes) {
    player->scene.SetBitmapSize(host.client.xmax - host.client.xmin, host.client.ymax - host.client.ymin);
    player->PushData(bytes.data(), static_cast<int32_t>(bytes.size()));
    player->DataComplete();
  }
  void Load(const std::string& description) { Load(MovieFrom(description)); }
  // One timer tick a frame delay later.
  void Tick() {
    host.now += static_cast<uint32_t>(player->frameDelay > 0 ? player->frameDelay : 1);
    player->FrameTick(true);
  }
  std::string Dump() { return DumpScene(*player); }
  // The render pass a paint would run; returns the disjoint rectangles it drew, in pixels.
  std::string Render() {
    player->scene.SetBitmapSize(host.client.xmax - host.client.xmin, host.client.ymax - host.client.ymin);
    std::string out;
    player->scene.RenderDirty([&out](const FixedRect& r) {
      out += " " + std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) + "," +
             std::to_string(r.ymax);
    });
    return out.empty() ? std::string() : "render" + out + "\n";
  }
};

}  // namespace vimbo::test
