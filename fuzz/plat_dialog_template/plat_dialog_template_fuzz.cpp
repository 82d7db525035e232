// Feeds one input to the dialog template reader: as a template, and as a
// resource file whose DIALOG entries are each read as templates.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dialogs/DialogTemplate.h"
#include "modules/resource_blob.h"

namespace {

volatile size_t sink;

void readTemplate(const void* bytes, size_t size) {
  auto parsed = plat::detail::parseDialogTemplate(bytes, size);
  if (!parsed) return;
  size_t sum = parsed->caption.size() + parsed->face.size();
  for (const auto& item : parsed->items) sum += item.className.size() + item.title.size() + static_cast<size_t>(item.cx);
  sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readTemplate(data, size);
  auto blob = plat::detail::ResourceBlob::parse(std::vector<uint8_t>(data, data + size));
  if (!blob) return 0;
  for (const auto& entry : blob->entries())
    if (entry.type == "DIALOG") readTemplate(entry.data, entry.size);
  return 0;
}
