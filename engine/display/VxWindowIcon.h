#pragma once
// The program's icon: "vexlin.png" beside the program, shown by its windows.

#include "platform/os/VxOsWindow.h"

// False, the window left without an icon, when the file is missing or unreadable.
bool setProgramIcon(VxWindowHandle window);
