#include "platform/os/VxOsDialogs.h"

#include <SDL.h>

#include <cstdio>

namespace {
VxSdlDialogs gSdlDialogs;
IVxDialogs* gDialogs = &gSdlDialogs;
} // namespace

IVxDialogs& vxDialogs()
{
    return *gDialogs;
}

void vxSetDialogs(IVxDialogs* dialogs)
{
    gDialogs = dialogs ? dialogs : &gSdlDialogs;
}

int VxSdlDialogs::show(const VxDialogRequest& request)
{
    if (request.buttonCount <= 0 || request.buttonCount > 8) {
        return -1;
    }
    SDL_MessageBoxButtonData buttons[8];
    bool escapeShown = false;
    for (int i = 0; i < request.buttonCount; ++i) {
        escapeShown = escapeShown || request.buttons[i].id == request.escapeId;
    }
    // SDL lays buttons out in the order given on some back ends and reversed
    // on others; the ids keep the answers right either way.
    for (int i = 0; i < request.buttonCount; ++i) {
        Uint32 flags = 0;
        if (request.buttons[i].id == request.enterId) {
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        }
        // Without a button of its own, Escape ends the box through the last one.
        if (request.buttons[i].id == request.escapeId || (!escapeShown && i == request.buttonCount - 1)) {
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        buttons[i] = SDL_MessageBoxButtonData{flags, request.buttons[i].id, request.buttons[i].text};
    }
    Uint32 flags = SDL_MESSAGEBOX_ERROR;
    if (request.icon == VX_DIALOG_WARNING || request.icon == VX_DIALOG_QUESTION) {
        flags = SDL_MESSAGEBOX_WARNING;
    }
    const SDL_MessageBoxData data{flags, nullptr, request.title, request.text, request.buttonCount, buttons, nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        // No display to show it on: the text still reaches whoever ran us.
        fprintf(stderr, "%s: %s\n", request.title ? request.title : "", request.text ? request.text : "");
        return -1;
    }
    // Closing the box by its frame answers like Escape.
    return chosen < 0 ? request.escapeId : chosen;
}

int VxScriptedDialogs::show(const VxDialogRequest& request)
{
    Shown record{request.title ? request.title : "", request.text ? request.text : "", {}, -1};
    for (int i = 0; i < request.buttonCount; ++i) {
        record.buttons.emplace_back(request.buttons[i].text);
    }
    int result = -1;
    if (nextAnswer < script.size()) {
        const int answer = script[nextAnswer++];
        if (answer == ENTER) {
            result = request.enterId;
        } else if (answer == ESCAPE) {
            result = request.escapeId;
        } else if (answer >= BUTTON_BASE) {
            result = answer - BUTTON_BASE;
        }
    }
    record.result = result;
    shown.push_back(record);
    return result;
}
