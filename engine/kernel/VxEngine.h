#pragma once
// The engine's singletons, each null while its object does not exist.

class IVxError;
class IVxStorage;
class IVxServer;
class IVxSystem;
class IVxEffect;

extern IVxError* gError;
extern IVxStorage* gStorage;
extern IVxServer* gServer;
extern IVxSystem* gSystem;
extern IVxEffect* gEffect;

// Deletes the singletons in the order effect host, system object, server,
// storage, error object, nulling each pointer.
void destroyEngine();
