#pragma once
// The ad cache folder: ad images and movies kept between runs, named by the
// ad's address, aged and sized by the registry limits AdCacheDays and
// AdCacheSize.
//
// A cached file is named by the RIPEMD-160 of its address (forty hex digits)
// and its ad type's extension ("gif", "swf"), so no reply can choose where a
// file goes, and the shell still knows a movie by ".swf" in its name. The
// same address always gives the same name: a later ad page that names an
// address already fetched is shown from the cache.
//
// Files are written whole through a temporary file beside them and renamed
// into place, so a reader (the banner's image, the movie player) never meets
// a half-written ad.

#include <cstdint>
#include <string>
#include <string_view>

namespace shell::ads {

// Largest ad files taken: banner images, and movies (which the movie player
// reads with its own caps as well).
constexpr size_t kMaxAdImageBytes = size_t{1} << 20;
constexpr size_t kMaxAdMovieBytes = size_t{8} << 20;
// 100-nanosecond file-time units in a day.
constexpr int64_t kFileTimePerDay = 864000000000;

// The cap for an ad file of that extension ("swf": a movie).
size_t MaxAdFileBytes(std::string_view extension);

class AdCache {
 public:
  explicit AdCache(std::string folder) : folder_(std::move(folder)) {}

  const std::string& Folder() const { return folder_; }
  // The cache's file for an ad address with that extension (no "."). Empty
  // when the extension is not letters and digits.
  std::string FileFor(std::string_view address, std::string_view extension) const;

  // Deletes every file last written more than `days` days before `now` (file
  // time), oldest first; then, when sizeKilobytes is positive, the oldest
  // files until the rest add up to no more than sizeKilobytes x 1024 bytes.
  // Sizes and limits are 64-bit; folders in the cache are left alone.
  void Prune(int32_t days, int32_t sizeKilobytes, uint64_t now) const;

  // Prunes with the registry limits and the clock, makes the folder when
  // missing and writes the body under FileFor(address, extension). False
  // (and nothing left behind) when the body is over its cap or cannot be
  // written.
  bool Store(std::string_view address, std::string_view extension, std::string_view body, std::string& file) const;

 private:
  std::string folder_;
};

}  // namespace shell::ads
