/*
 * Supplies a display backend that overrides only its name and otherwise keeps what DisplayBackend
 * does by default.
 */
#include "headless/HeadlessDisplayBackend.h"

namespace plat {
namespace {

class HeadlessDisplayBackend : public DisplayBackend {
 public:
  const char* name() const override { return "headless"; }
};

}  // namespace

std::unique_ptr<DisplayBackend> makeHeadlessDisplayBackend() { return std::make_unique<HeadlessDisplayBackend>(); }

}  // namespace plat
