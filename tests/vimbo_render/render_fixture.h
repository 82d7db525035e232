#pragma once
// Movies for the rendering tests: descriptions read from disk, rendered by the
// headless player in a chosen pixel format, golden PNGs and the comparison
// with the cairo reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/render/headless_movie.h"
#include "tools/swf/swf_description.h"

namespace vimbo::test {

std::string ReadText(const std::string& path);

// The described movies of the scene and rendering tests (*.movie), sorted.
std::vector<std::filesystem::path> DescribedMovieFiles();

struct DescribedMovie {
  swf::MovieDescription description;
  std::vector<uint8_t> bytes;
};
DescribedMovie Describe(const std::string& text);

// Renders `frame` of the movie (frame steps from 0) into a frame buffer of the
// given format, in high quality (anti-aliased) or not.
std::vector<uint32_t> RenderFrame(const std::vector<uint8_t>& movie, int frame, int width, int height, int format,
                                  bool highQuality = true);

// Compares with golden/NAME.png: a missing golden fails; ZEV_UPDATE_GOLDEN
// writes it; a mismatch writes NAME-FAILED.png into the build folder.
::testing::AssertionResult MatchesGolden(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height);

// Writes pixels for a person to look at beside the failed goldens.
void SaveForInspection(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height);

}  // namespace vimbo::test
