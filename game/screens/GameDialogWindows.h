#pragma once
// The windows of the About and problem-player dialogs as the dialog toolkit
// makes them from the game library's templates 102, 2002 and 2003: the
// default views of AboutDialog and ProblemPlayerDialog.

#include <cstdint>
#include <memory>

#include "game/screens/AboutDialog.h"
#include "game/screens/ProblemPlayerDialog.h"

std::unique_ptr<AboutDialogView> MakeAboutDialogWindow(plat::HWND parent);
std::unique_ptr<ProblemPlayerView> MakeProblemPlayerWindow(plat::HWND parent, int32_t resource);
