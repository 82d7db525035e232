#pragma once
// Shows or hides the mouse pointer through the display's show-cursor counter.

// Calls the counter with the wanted state until it is 0 or more (show) or
// below 0 (hide); returns the state asked for at the previous call.
int xShowCursor(int show);
