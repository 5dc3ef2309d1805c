#pragma once
// Shared helpers for the engine's tests.

#include <string>

// Path of a file of the shared test data (PNG suite, XM modules).
std::string vxTestDataPath(const std::string& relative);
// A fresh empty folder under the temporary folder, removed by the caller's fixture.
std::string vxMakeTempFolder(const char* prefix);
void vxRemoveTree(const std::string& path);
