#pragma once
// The program's resources: the runtime-error dialog template and the icon.
// Stands in for the resource script: the template's caption and controls are
// turned into a message box by the dialog seam.

#include <cstdint>

constexpr uint16_t IDI_PROGRAM = 102;
constexpr uint16_t IDD_RUNTIME_ERROR = 104;
constexpr int IDC_ERROR_TEXT = 1007;

// The icon as a PNG file, beside the programs ("vexlin.png") or in the sources.
constexpr const char* VX_ICON_FILE = "vexlin.png";

struct VxDialogControl {
    int id;
    bool isButton;
};

struct VxDialogTemplate {
    uint16_t id;
    const char* caption;
    VxDialogControl controls[3];
};

constexpr VxDialogTemplate VX_RUNTIME_ERROR_TEMPLATE{
    IDD_RUNTIME_ERROR,
    "Vexlin Runtime Error",
    {{1, true}, {2, true}, {IDC_ERROR_TEXT, false}},
};
