#pragma once
// The system object. (Filled in by the frame-loop work.)
bool createSystem();
