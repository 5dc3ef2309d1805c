#pragma once
// Stands in for MessageBoxA and DialogBoxParamA: every modal dialog of the
// program passes through one replaceable seam, so that tests can answer them.

#include <string>
#include <vector>

enum VxDialogIcon { VX_DIALOG_ERROR, VX_DIALOG_WARNING, VX_DIALOG_QUESTION };

struct VxDialogButton {
    int id;              // what the dialog returns when this button is chosen
    const char* text;    // shown as it stands
};

struct VxDialogRequest {
    const char* title;
    const char* text;
    const VxDialogButton* buttons;
    int buttonCount;
    int enterId;         // what Enter answers
    int escapeId;        // what Escape (or closing the box) answers
    VxDialogIcon icon;
};

class IVxDialogs {
public:
    virtual ~IVxDialogs() = default;
    // Blocks until answered. Returns the chosen id, or -1 when no dialog could be shown.
    virtual int show(const VxDialogRequest& request) = 0;
};

// The seam. Starts as the real message boxes; a null argument restores them.
IVxDialogs& vxDialogs();
void vxSetDialogs(IVxDialogs* dialogs);

// Real message boxes over SDL. Fails (-1) where no display can show them.
class VxSdlDialogs : public IVxDialogs {
public:
    int show(const VxDialogRequest& request) override;
};

// Answers from a script, in order, and remembers what was shown. A dialog
// shown after the script has run out fails as one that cannot be shown.
class VxScriptedDialogs : public IVxDialogs {
public:
    enum Answer { ENTER, ESCAPE, FAIL };
    struct Shown {
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
        int result;
    };

    void answer(Answer answer) { script.push_back(answer); }
    void answerButton(int id) { script.push_back(BUTTON_BASE + id); }
    int show(const VxDialogRequest& request) override;

    std::vector<Shown> shown;

private:
    static constexpr int BUTTON_BASE = 1000;
    // ENTER, ESCAPE, FAIL, or BUTTON_BASE + a button id (no Answer value, so an int).
    std::vector<int> script;
    size_t nextAnswer = 0;
};

// Installs a scripted seam for the lifetime of the object.
class VxScopedDialogs {
public:
    explicit VxScopedDialogs(IVxDialogs* dialogs) { vxSetDialogs(dialogs); }
    ~VxScopedDialogs() { vxSetDialogs(nullptr); }
    VxScopedDialogs(const VxScopedDialogs&) = delete;
    VxScopedDialogs& operator=(const VxScopedDialogs&) = delete;
};
