/*
 * Maps each live window handle to its entry in one unordered map that every window call looks
 * handles up in; lookups hand out pointers into the map, and handle 0 is never looked up, so it
 * never matches.
 */
#include "platform/os/VxOsWindowTable.h"

#include <unordered_map>

namespace {
std::unordered_map<VxWindowHandle, VxOsWindowEntry> gWindows;
} // namespace

VxOsWindowEntry* vxOsFindWindow(VxWindowHandle handle)
{
    if (handle == 0) {
        return nullptr;
    }
    const auto found = gWindows.find(handle);
    return found == gWindows.end() ? nullptr : &found->second;
}

void vxOsAddWindow(VxWindowHandle handle, const VxOsWindowEntry& entry)
{
    // Adding a handle already in the table overwrites its entry.
    gWindows[handle] = entry;
}

void vxOsRemoveWindow(VxWindowHandle handle)
{
    gWindows.erase(handle);
}

SDL_Window* vxOsFindSdlWindow(VxWindowHandle handle)
{
    const VxOsWindowEntry* entry = vxOsFindWindow(handle);
    return entry ? entry->window : nullptr;
}
