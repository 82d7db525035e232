// A profile record as a profile server fills it (through ZEVauth's read):
// its texts into the profile fields, the profile dialog filled from them,
// the age from the birth date, and the record made again from the fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "login/AuthRecords.h"
#include "login/ProfileFields.h"
#include "login/ProfileQueries.h"
#include "login/ZEVprofileDlg.h"

namespace {

// A dialog with every control and no window; it only keeps list sizes.
class NullView : public shell::DialogView {
 public:
  plat::HWND Window() const override { return nullptr; }
  bool HasItem(int) const override { return true; }
  std::string ItemText(int) const override { return {}; }
  void SetItemText(int, std::string_view text) override { shown += text.size(); }
  void LimitItemText(int, size_t) override {}
  void FocusItem(int) override {}
  bool IsItemChecked(int) const override { return false; }
  void SetItemChecked(int, bool) override {}
  void AddListItem(int, std::string_view) override { ++items; }
  int ListSelection(int) const override { return -1; }
  void SetListSelection(int, int index) override {
    if (index < 0 || index >= items) __builtin_trap();
  }
  std::string ListItemText(int, int) const override { return {}; }
  void BringToFront() override {}
  void End(int) override {}
  size_t shown = 0;
  int items = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  shell::AuthProfileRecord record;
  std::memcpy(record.data() + 8, data, std::min(size, shell::AuthProfileRecord::kSize - 8));
  shell::ProfileFields fields;
  fields.FromRecord(record);
  shell::ZEVprofileDlg dialog;
  dialog.LoadFrom(fields);
  NullView view;
  dialog.OnInitDialog(view);
  (void)shell::AgeFromBirthDate(fields.GetField(shell::kFieldBirthDate), {2000, 6, 15});
  shell::AuthProfileRecord again;
  fields.ToRecord(again);
  return 0;
}
