// Temporary until the file-system storage lands: start-up goes on without one.
#include "engine/storage/VxRootStorage.h"
bool createStorage(const char*) { return true; }
