// Temporary until the production lands: the engine starts and ends cleanly.
#include "engine/kernel/VxSetup.h"
bool demoMain(const char*) { return true; }
