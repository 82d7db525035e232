#pragma once
// Top-level windows of the user's other programs on the same screen (internal).
//
// Each process with top-level windows listens on a local socket in a private
// folder of the user, one folder per screen (the X display; headless screens
// only when ZEV_HEADLESS_SCREEN names one, so separate headless programs never
// see each other). Another process asks it to find a window by class and
// title, to bring one to the front, to show one, and to send or post it a
// message whose parameters are plain numbers. A peer of another user is
// refused (the folder is the user's alone, and each connection's credentials
// are checked).
//
// Such windows are known here by proxy handles (odd values, which local
// handles never are); the calls of window.h and queue.h that take them are
// listed in window.h's findWindow.

#include <string>

#include "plat/types.h"

namespace plat::detail {

// Starts answering other processes (idempotent; the first top-level window does it).
void publishWindows();
// A window of another process by class and title (empty: any), or null.
HWND findRemoteWindow(const std::string& className, const std::string& title);
bool isRemoteHandle(HWND hwnd);
// A window of another program known only by its id on the screen and its
// process (0: unknown), such as the one with the keyboard; the calls that
// need the program's answer fail on it.
HWND foreignWindow(DWORD process, uint64_t screenId);

// The calls on a proxy handle. Each gives up after a short time when the
// other process does not answer.
bool remoteIsWindow(HWND hwnd);
DWORD remoteProcessId(HWND hwnd);
std::string remoteClassName(HWND hwnd);
std::string remoteTitle(HWND hwnd);
bool remoteShow(HWND hwnd, int command);
bool remoteBringToFront(HWND hwnd);
bool remotePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// false when not answered within timeoutMs (at most 5 s) or refused.
bool remoteSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result);

}  // namespace plat::detail
