// Proves that the per-frame paths allocate nothing: sending through the
// server and the effect host's update and render passes.
//
// How: this program replaces the global operator new and delete, and is
// linked with --wrap for malloc, calloc, realloc, aligned_alloc and free, so every
// allocation made by the program's own code, the engine's static library
// included, passes through the counters below. AddressSanitizer still does the
// real work underneath (__real_malloc is its interceptor). The counters only
// count while a measured region is open.

#include "VxKernelFakes.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServer.h"
#include "engine/storage/VxString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* pointer, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
void __real_free(void* pointer);
}

namespace {
bool gCounting = false;
long gAllocations = 0;
long gReleases = 0;

void* countedAllocation(void* pointer)
{
    if (gCounting && pointer) {
        ++gAllocations;
    }
    return pointer;
}
} // namespace

extern "C" {
void* __wrap_malloc(size_t size)
{
    return countedAllocation(__real_malloc(size));
}
void* __wrap_calloc(size_t count, size_t size)
{
    return countedAllocation(__real_calloc(count, size));
}
void* __wrap_realloc(void* pointer, size_t size)
{
    return countedAllocation(__real_realloc(pointer, size));
}
void* __wrap_aligned_alloc(size_t alignment, size_t size)
{
    return countedAllocation(__real_aligned_alloc(alignment, size));
}
void __wrap_free(void* pointer)
{
    if (gCounting && pointer) {
        ++gReleases;
    }
    __real_free(pointer);
}
}

// The global allocation functions go through malloc, aligned_alloc and free,
// and so through the wrappers above.
void* operator new(size_t size)
{
    void* pointer = malloc(size ? size : 1);
    if (!pointer) {
        abort();   // the tests are built without exceptions in mind
    }
    return pointer;
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size ? size : 1);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    const size_t align = static_cast<size_t>(alignment);
    void* pointer = aligned_alloc(align, (size + align - 1) / align * align);
    if (!pointer) {
        abort();
    }
    return pointer;
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* pointer, std::align_val_t) noexcept
{
    free(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept
{
    free(pointer);
}
void operator delete(void* pointer, size_t, std::align_val_t) noexcept
{
    free(pointer);
}
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept
{
    free(pointer);
}
void operator delete(void* pointer) noexcept
{
    free(pointer);
}
void operator delete[](void* pointer) noexcept
{
    free(pointer);
}
void operator delete(void* pointer, size_t) noexcept
{
    free(pointer);
}
void operator delete[](void* pointer, size_t) noexcept
{
    free(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    free(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    free(pointer);
}

void (*vxFakeDestroyed)(const char* name) = nullptr;

namespace {

struct Counts {
    long allocations;
    long releases;
};

Counts measure(const std::function<void()>& action)
{
    gAllocations = 0;
    gReleases = 0;
    gCounting = true;
    action();
    gCounting = false;
    return Counts{gAllocations, gReleases};
}

class Listener : public VxServerObject {
public:
    Listener() : VxServerObject(0) {}
    bool receive(const VxMessage& message) override
    {
        received += message.code;
        return true;
    }
    long received = 0;
};

int gSpritesDestroyed = 0;

class Sprite : public VxEffectObject {
public:
    ~Sprite() override { ++gSpritesDestroyed; }
    bool update(float seconds) override
    {
        if (!VxEffectObject::update(seconds)) {
            return false;
        }
        position += seconds;
        return true;
    }
    bool render() override
    {
        ++frames;
        return true;
    }
    float position = 0.0f;
    int frames = 0;
};

class AllocationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        destroyEngine();
        ASSERT_TRUE(createServer());
        system = new VxFakeSystem;
        system->frameTime = 0.25f;
        gSystem = system;
        ASSERT_TRUE(createEffect());
        for (int i = 0; i < 3; ++i) {
            listeners[i] = new Listener;
            ASSERT_TRUE(gServer->registerObject(listeners[i]));
        }
        for (int layer = 0; layer < 4; ++layer) {
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(gEffect->addObject(new Sprite, layer));
            }
        }
        // Two that run out in the measured frames: deleting frees, never allocates.
        for (int layer : {1, 3}) {
            Sprite* shortLived = new Sprite;
            shortLived->lifetime = shortLived->timeLeft = 0.3f;
            ASSERT_TRUE(gEffect->addObject(shortLived, layer));
        }
    }
    void TearDown() override { destroyEngine(); }

    VxFakeSystem* system = nullptr;
    Listener* listeners[3] = {};
};

TEST_F(AllocationTest, PerFramePathsAllocateNothing)
{
    float seconds = 0.25f;
    unsigned char sync = 7;
    const struct {
        const char* name;
        std::function<void()> action;
    } rows[] = {
        {"broadcast send", [&] { gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, &sync); }},
        {"targeted send", [&] { gServer->send(MSG_PAUSE, listeners[1]->id, ID_SYSTEM, nullptr); }},
        {"send to an unknown id", [&] { gServer->send(MSG_PAUSE, 4242, ID_SYSTEM, nullptr); }},
        {"object send", [&] { listeners[0]->send(MSG_RESUME, ID_ALL, nullptr); }},
        {"update and render frames with an empty queue", [&] {
             for (int frame = 0; frame < 3; ++frame) {
                 gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds);
                 gServer->send(MSG_RENDER, ID_ALL, ID_SYSTEM, nullptr);
             }
         }},
    };
    gSpritesDestroyed = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Counts counts = measure(row.action);
        EXPECT_EQ(counts.allocations, 0);
    }
    // The frames ran their course: the short-lived sprites went on the way.
    EXPECT_EQ(gSpritesDestroyed, 2);
    EXPECT_EQ(listeners[0]->received, MSG_MUSIC_SYNC + 3 * (MSG_UPDATE + MSG_RENDER));
}

// Kept where the compiler cannot see, so that new and delete stay paired calls.
void* volatile gKept = nullptr;
void keep(void* pointer)
{
    gKept = pointer;
}

struct alignas(64) Block {
    char bytes[64];
};

// The counters themselves must see allocations, or the zeros above prove nothing.
TEST_F(AllocationTest, CountersSeeTheEnginesAllocations)
{
    char data[8] = "payload";
    const struct {
        const char* name;
        std::function<void()> action;
        long allocations;
    } rows[] = {
        {"post with data: record and copy", [&] { gServer->post(MSG_QUIT, ID_ALL, ID_SYSTEM, data, sizeof data); }, 2},
        {"post without data: record only", [&] { gServer->post(MSG_QUIT, ID_ALL, ID_SYSTEM, nullptr, 0); }, 1},
        {"string assignment", [] { VxString text("abc"); }, 1},
        {"effect object", [] { keep(new Sprite); delete static_cast<Sprite*>(gKept); }, 1},
        {"over-aligned object", [] { keep(new Block); delete static_cast<Block*>(gKept); }, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(measure(row.action).allocations, row.allocations);
    }
}

TEST_F(AllocationTest, FlushFreesWhatPostingAllocated)
{
    float seconds = 0.25f;
    char data[8] = "payload";
    const Counts counts = measure([&] {
        gServer->post(MSG_QUIT, ID_ALL, ID_SYSTEM, data, sizeof data);
        gServer->post(MSG_PAUSE, listeners[2]->id, ID_SYSTEM, nullptr, 0);
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds);
    });
    EXPECT_EQ(counts.allocations, 3);
    EXPECT_EQ(counts.releases, 3);
}

} // namespace
