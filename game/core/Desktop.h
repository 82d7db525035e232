#pragma once
// The notices to an outside ad-control window at the start and end of a
// game, and the resource probe of the drawing layer. Game thread only.

// Class name of the outside window; no deliverable of this system owns one.
constexpr const char* kAdControlClass = "QLT:ADCONTROL";
// Message sent to it: wParam 0 at the start, 1 at the end.
constexpr unsigned kAdControlNotice = 4031;

void xSuspendDesktop();
void xResumeDesktop();
// Always 0: there are enough system resources.
int xLowResources();
