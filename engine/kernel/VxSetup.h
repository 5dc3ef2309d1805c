#pragma once

#include "engine/kernel/IVxSetup.h"

class VxSetup : public IVxSetup {
public:
    VxSetup() = default;
    ~VxSetup() override;                   // destroys the engine

    // Creates the five singletons in order; false at the first failure,
    // leaving those made before it alive until the setup is deleted.
    bool initialize();
    int run(const char* commandLine) override;  // always 0
};

// The production's main routine; true when the show ran to its end.
bool demoMain(const char* commandLine);

// The whole program: start-up, the production, teardown. Always 0.
int vxRunProgram(const char* commandLine);
