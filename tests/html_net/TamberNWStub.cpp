// The stand-in TamberNW module: nothing but its version record.
extern "C" int TamberNWStub() { return 0; }
