// Temporary until the music object lands: no music can be opened.
#include "engine/display/VxMusic.h"
IVxMusic* VxMusic::create(IVxInputStream&) { return nullptr; }
