/*
 * Fills at most three items from the runtime-error template, lets a subclass set them in
 * onInitDialog, then shows them as a platform message box: visible buttons become its buttons and
 * the last visible text item its body. The chosen id goes back through onCommand, which ends the
 * dialog. VxErrorDialog labels Continue and Abort, or OK alone.
 */
#include "engine/kernel/VxDialog.h"

#include "platform/os/VxOsDialogs.h"
#include "resources/VxResources.h"

VxDialog::VxDialog(uint16_t templateId_) : templateId(templateId_) {}

bool VxDialog::onInitDialog()
{
    return true;
}

bool VxDialog::onCommand(int id, int)
{
    // Only the low word is the control id, so 0x00010002 counts as button 2.
    if ((id & 0xFFFF) == 1 || (id & 0xFFFF) == 2) {
        endDialog(id & 0xFFFF);
    }
    return false;
}

bool VxDialog::onMessage(unsigned, uintptr_t, intptr_t)
{
    return false;
}

VxDialog::Item* VxDialog::getItem(int id)
{
    for (int i = 0; i < itemCount; ++i) {
        if (items[i].id == (id & 0xFFFF)) {
            return &items[i];
        }
    }
    return nullptr;
}

void VxDialog::setItemText(int id, const char* text)
{
    if (Item* item = getItem(id)) {
        item->text = text ? text : "";
    }
}

void VxDialog::hideItem(int id)
{
    if (Item* item = getItem(id)) {
        item->visible = false;
    }
}

void VxDialog::endDialog(int result)
{
    // Ignored outside run, so only an answer given during the current showing is kept.
    if (running) {
        endResult = result;
        running = false;
    }
}

namespace {
// The "&" of a caption marks a keyboard accelerator; message boxes show none.
std::string withoutAccelerator(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // Example: "&Continue" becomes "Continue"; a trailing "&" has nothing after it and is
        // kept.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        plain += text[i];
    }
    return plain;
}
} // namespace

int VxDialog::run()
{
    // Only the runtime-error template is known here; any other id fails as if the dialog could not
    // be shown.
    if (templateId != VX_RUNTIME_ERROR_TEMPLATE.id) {
        return -1;
    }
    caption = VX_RUNTIME_ERROR_TEMPLATE.caption;
    itemCount = 0;
    for (const VxDialogControl& control : VX_RUNTIME_ERROR_TEMPLATE.controls) {
        items[itemCount++] = Item{control.id, control.isButton, true, std::string()};
    }
    running = true;
    endResult = -1;
    onInitDialog();

    // Kept outside the loop because buttons hold pointers into these strings until show returns.
    std::string buttonTexts[2];
    VxDialogButton buttons[2];
    int buttonCount = 0;
    std::string body;
    for (int i = 0; i < itemCount; ++i) {
        const Item& item = items[i];
        if (!item.visible) {
            continue;
        }
        if (item.isButton && buttonCount < 2) {
            buttonTexts[buttonCount] = withoutAccelerator(item.text);
            buttons[buttonCount] = VxDialogButton{item.id, buttonTexts[buttonCount].c_str()};
            ++buttonCount;
        } else if (!item.isButton) {
            body = item.text;
        }
    }
    const VxDialogRequest request{caption.c_str(), body.c_str(), buttons, buttonCount, 1, 2, VX_DIALOG_ERROR};
    const int chosen = vxDialogs().show(request);
    if (chosen < 0) {
        running = false;
        return -1;
    }
    // The choice goes through onCommand so a subclass can act on it; when nothing called
    // endDialog, the raw id is returned.
    onCommand(chosen, 0);
    running = false;
    return endResult < 0 ? chosen : endResult;
}

VxErrorDialog::VxErrorDialog(bool resumable_, const char* text_)
    : VxDialog(IDD_RUNTIME_ERROR), resumable(resumable_), text(text_ ? text_ : "")
{
}

bool VxErrorDialog::onInitDialog()
{
    setItemText(IDC_ERROR_TEXT, text.c_str());
    if (resumable) {
        setItemText(1, "&Continue");
        setItemText(2, "&Abort");
    } else {
        setItemText(1, "&OK");
        hideItem(2);
    }
    return VxDialog::onInitDialog();
}
