#pragma once
// Feeds the word filter from the resource manager: the "Text" resource of
// the id, from whichever registered file holds it, opened with `user` as its
// user for the time of the load.

class EventHandler;

// Installs the resource manager as the word filter's resource source.
void UseResourceManagerForWordFilter(EventHandler* user);
