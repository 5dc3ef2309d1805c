#pragma once

#include "engine/kernel/IVxSetup.h"

// One step of the start-up: a create function and the text reported under
// "Setup" when it fails. While there is no error object yet, the text goes
// to a plain message box captioned "Vexlin" instead.
struct VxSetupStep {
    bool (*create)();
    const char* failureText;
};

// The engine's start-up: error object, storage, server, system object, effect host.
extern const VxSetupStep VX_SETUP_STEPS[5];

class VxSetup : public IVxSetup {
public:
    VxSetup() = default;
    ~VxSetup() override;                   // destroys the engine

    // Destroys any singletons, then creates the five in order; false at the
    // first failure, leaving those made before it alive until the setup is deleted.
    bool initialize();
    // The same over steps of the caller's (tests replace single steps).
    bool initializeSteps(const VxSetupStep* steps, int stepCount);
    int run(const char* commandLine) override;  // always 0
};

// The production's main routine; true when the show ran to its end.
bool demoMain(const char* commandLine);

// The whole program: start-up, the production, teardown. 1 when it could
// not start or ended on an error the user was told of; 0 when the show played
// to its end or the user ended it.
int vxRunProgram(const char* commandLine);
