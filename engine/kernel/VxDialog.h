#pragma once
// A modal dialog made from a template of the program's resources. The
// template's buttons 1 and 2 end it with their ids (Enter answers 1, Escape 2);
// it is shown through the platform's dialog seam.

#include <cstdint>
#include <string>

class VxDialog {
public:
    explicit VxDialog(uint16_t templateId);
    virtual ~VxDialog() = default;

    virtual bool onInitDialog();
    // Buttons 1 and 2 end the dialog with their id.
    virtual bool onCommand(int id, int notifyCode);
    virtual bool onMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

    // The id the dialog ended with (1 or 2), or -1 when it could not be shown.
    int run();

protected:
    void setItemText(int id, const char* text);
    void hideItem(int id);
    void endDialog(int result);
    bool isRunning() const { return running; }

    uint16_t templateId;

private:
    struct Item {
        int id = 0;
        bool isButton = false;
        bool visible = true;
        std::string text;
    };
    Item* getItem(int id);

    Item items[3];
    int itemCount = 0;
    std::string caption;
    bool running = false;
    int endResult = -1;
};

class VxErrorDialog : public VxDialog {
public:
    VxErrorDialog(bool resumable, const char* text);
    bool onInitDialog() override;

private:
    bool resumable;
    std::string text;
};
