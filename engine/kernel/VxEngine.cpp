#include "engine/kernel/VxEngine.h"

#include "engine/kernel/IVxEffect.h"
#include "engine/kernel/IVxError.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/storage/IVxStorage.h"

IVxError* gError = nullptr;
IVxStorage* gStorage = nullptr;
IVxServer* gServer = nullptr;
IVxSystem* gSystem = nullptr;
IVxEffect* gEffect = nullptr;

namespace {

// Deletes what is left of one singleton at process exit, in case the
// orderly teardown never ran.
template <typename T>
struct VxSingletonHolder {
    explicit VxSingletonHolder(T*& pointer_) : pointer(pointer_) {}
    ~VxSingletonHolder()
    {
        T* object = pointer;
        if (object) {
            delete object;
            pointer = nullptr;
        }
    }
    T*& pointer;
};

// Constructed effect host, server, system, storage, error: so at exit they
// are destroyed error, storage, system, server, effect host.
VxSingletonHolder<IVxEffect> gEffectHolder(gEffect);
VxSingletonHolder<IVxServer> gServerHolder(gServer);
VxSingletonHolder<IVxSystem> gSystemHolder(gSystem);
VxSingletonHolder<IVxStorage> gStorageHolder(gStorage);
VxSingletonHolder<IVxError> gErrorHolder(gError);

template <typename T>
void destroySingleton(T*& pointer)
{
    if (pointer) {
        delete pointer;
        pointer = nullptr;
    }
}

} // namespace

void destroyEngine()
{
    destroySingleton(gEffect);
    destroySingleton(gSystem);
    destroySingleton(gServer);
    destroySingleton(gStorage);
    destroySingleton(gError);
}
