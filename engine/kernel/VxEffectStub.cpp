// Temporary until the effect host lands: start-up goes on without one.
#include "engine/kernel/VxEffect.h"
bool createEffect() { return true; }
