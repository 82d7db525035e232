/*
 * Defines the static pointer to the newest scripted transport, null at first.
 */
#include "NetTestSupport.h"

ScriptedTransport* ScriptedTransport::last = nullptr;
