// Temporary until the system object lands: start-up goes on without one.
#include "engine/kernel/VxSystem.h"
bool createSystem() { return true; }
