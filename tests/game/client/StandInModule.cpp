// An empty loadable module. The stepped game copies it into its game folder
// and names it the game's module, so that the game keeps its downloads there,
// beside "its" file, as Zantor.so keeps them beside its own.
extern "C" int SteppedGameStandInModule() { return 1; }
