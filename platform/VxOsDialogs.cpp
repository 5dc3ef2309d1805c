#include "platform/VxOsDialogs.h"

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

int VxSdlDialogs::show(const VxDialogSpec& spec)
{
    if (spec.buttonCount <= 0 || spec.buttonCount > 8) {
        return -1;
    }
    SDL_MessageBoxButtonData buttons[8];
    bool escapeShown = false;
    for (int i = 0; i < spec.buttonCount; ++i) {
        escapeShown = escapeShown || spec.buttons[i].id == spec.escapeId;
    }
    // SDL lays buttons out in the order given on some back ends and reversed
    // on others; the ids keep the answers right either way.
    for (int i = 0; i < spec.buttonCount; ++i) {
        Uint32 flags = 0;
        if (spec.buttons[i].id == spec.enterId) {
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        }
        // Without a button of its own, Escape ends the box through the last one.
        if (spec.buttons[i].id == spec.escapeId || (!escapeShown && i == spec.buttonCount - 1)) {
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        buttons[i] = SDL_MessageBoxButtonData{flags, spec.buttons[i].id, spec.buttons[i].text};
    }
    Uint32 flags = SDL_MESSAGEBOX_ERROR;
    if (spec.icon == VX_DIALOG_WARNING || spec.icon == VX_DIALOG_QUESTION) {
        flags = SDL_MESSAGEBOX_WARNING;
    }
    const SDL_MessageBoxData data{flags, nullptr, spec.title, spec.text, spec.buttonCount, buttons, nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        // No display to show it on: the text still reaches whoever ran us.
        fprintf(stderr, "%s: %s\n", spec.title ? spec.title : "", spec.text ? spec.text : "");
        return -1;
    }
    // Closing the box by its frame answers like Escape.
    return chosen < 0 ? spec.escapeId : chosen;
}

int VxScriptedDialogs::show(const VxDialogSpec& spec)
{
    Shown record{spec.title ? spec.title : "", spec.text ? spec.text : "", {}, -1};
    for (int i = 0; i < spec.buttonCount; ++i) {
        record.buttons.emplace_back(spec.buttons[i].text);
    }
    int result = -1;
    if (nextAnswer < script.size()) {
        const int answer = script[nextAnswer++];
        if (answer == ENTER) {
            result = spec.enterId;
        } else if (answer == ESCAPE) {
            result = spec.escapeId;
        } else if (answer >= BUTTON_BASE) {
            result = answer - BUTTON_BASE;
        }
    }
    record.result = result;
    shown.push_back(record);
    return result;
}
