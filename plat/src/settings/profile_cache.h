#pragma once
// Parsed private-profile files kept by native path (internal). Thread-safe.

#include <memory>
#include <string>

#include "settings/profile_document.h"

namespace plat {

class ProfileCache {
 public:
  static ProfileCache& instance();

  // The current parse of the file at an absolute native path; an empty
  // document when the file is missing or unreadable. Never null. exists (may
  // be null) tells whether the file was there.
  std::shared_ptr<const ProfileDocument> load(const std::string& nativePath, bool* exists = nullptr);
  // Records a document just written to nativePath.
  void store(const std::string& nativePath, std::shared_ptr<const ProfileDocument> document);
  // Drops the file's cached document (the next load reads the file).
  void forget(const std::string& nativePath);
  void clear();
};

}  // namespace plat
