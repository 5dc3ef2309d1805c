#pragma once
// The start-up object: builds the engine, runs the production, tears down.

class IVxSetup {
public:
    virtual ~IVxSetup() = default;
    // Runs the production's main routine; the command line is passed on unread.
    virtual int run(const char* commandLine) = 0;
};
