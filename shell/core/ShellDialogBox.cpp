#include "core/ShellDialogBox.h"

#include <memory>

#include "core/LanguageResources.h"
#include "plat/resource.h"

namespace shell {

plat::HWND CreateShellDialog(int dialogId, plat::HWND parent, plat::DLGPROC proc, plat::LPARAM param) {
  // The instance stays held while the dialog is made, so a Reload meanwhile
  // never frees the translation under it.
  const std::shared_ptr<const LanguageResources> resources = LanguageResources::Current();
  const plat::ResourceId id(static_cast<plat::UINT>(dialogId));
  if (plat::HMODULE translation = resources->TranslationModule()) {
    if (plat::findResource(translation, plat::RT_DIALOG, id)) {
      if (plat::HWND dialog = plat::createDialogParam(translation, id, parent, proc, param)) return dialog;
    }
  }
  return plat::createDialogParam(nullptr, id, parent, proc, param);
}

plat::INT_PTR ShellDialogBox(int dialogId, plat::HWND parent, plat::DLGPROC proc, plat::LPARAM param) {
  // Held for the whole modal run: the translation's template and its
  // resources stay valid until the dialog is gone.
  const std::shared_ptr<const LanguageResources> resources = LanguageResources::Current();
  const plat::ResourceId id(static_cast<plat::UINT>(dialogId));
  if (plat::HMODULE translation = resources->TranslationModule()) {
    // Only a template the translation has is tried there, so a missing one
    // never shows as a dialog that ended with -1.
    if (plat::findResource(translation, plat::RT_DIALOG, id)) {
      const plat::INT_PTR result = plat::dialogBoxParam(translation, id, parent, proc, param);
      if (result != -1) return result;
    }
  }
  return plat::dialogBoxParam(nullptr, id, parent, proc, param);
}

}  // namespace shell
