#pragma once
// Stands in for comdlg32's GetOpenFileNameA and GetSaveFileNameA: the
// desktop's file chooser through zenity, started directly (no shell).

#include <cstddef>

// Asks the user for a file name; saving asks before overwriting. True with the
// chosen path in buffer; false, buffer untouched, when zenity is missing,
// cancelled, failed, or the name does not fit.
bool vxPromptFileName(char* buffer, size_t size, bool forOpening);
