#pragma once
// Records, in order, the addresses the program hands to operator delete while
// recording is on, so a test can see the order in which objects die. This
// test program replaces the global operator new and delete (over malloc and
// free) to do it.

#include <vector>

void startRecordingDeletes();
std::vector<const void*> stopRecordingDeletes();
