// Proves that the frame loop allocates nothing per frame: every allocation
// made on the main thread while counting is on is counted. Under the
// sanitizer build the allocator's own hooks see malloc and new alike;
// otherwise malloc, calloc, realloc and new are replaced here.
//
// With a display, the OpenGL driver allocates inside glFinish and the swap
// on its own account (Mesa's software rasteriser: a few blocks per frame).
// Those are told apart by the modules on the allocating call stack, which
// only the sanitizer runtime can name; they are counted separately.

#include "display/VxDisplayTestSupport.h"

#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxSystem.h"
#include "platform/os/VxOsOffline.h"

#include <GL/gl.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Only the thread that turns counting on is counted: driver threads work
// on their own schedule.
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
std::atomic<long> gDriverAllocations{0};

bool calledFromDriver();

void countOne()
{
    if (!tCounting) {
        return;
    }
    // No counting while the stack is examined: the unwinder may allocate.
    tCounting = false;
    if (calledFromDriver()) {
        gDriverAllocations++;
    } else {
        gAllocations++;
    }
    tCounting = true;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
#include <unwind.h>

#include <cstring>

// From the sanitizer runtime's allocator and common interfaces.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
    void (*onFree)(const volatile void*));
extern "C" int __sanitizer_get_module_and_offset_for_pc(void* pc, char* moduleName, size_t moduleNameLength,
    void** pcOffset);
namespace {
constexpr bool kDriverKnown = true;

struct Frames {
    void* pcs[64];
    int count = 0;
};

_Unwind_Reason_Code collectFrame(_Unwind_Context* context, void* argument)
{
    Frames* frames = static_cast<Frames*>(argument);
    if (frames->count == 64) {
        return _URC_END_OF_STACK;
    }
    frames->pcs[frames->count++] = reinterpret_cast<void*>(_Unwind_GetIP(context));
    return _URC_NO_REASON;
}

bool calledFromDriver()
{
    Frames frames;
    _Unwind_Backtrace(collectFrame, &frames);
    for (int i = 0; i < frames.count; ++i) {
        char module[512] = {};
        void* offset = nullptr;
        if (!__sanitizer_get_module_and_offset_for_pc(frames.pcs[i], module, sizeof module, &offset)) {
            continue;
        }
        if (strstr(module, "/dri/") || strstr(module, "libGL") || strstr(module, "libEGL") ||
            strstr(module, "libgallium") || strstr(module, "libLLVM") || strstr(module, "libglapi")) {
            return true;
        }
    }
    return false;
}

void onMalloc(const volatile void*, size_t)
{
    countOne();
}
void onFree(const volatile void*) {}
const int gHooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
} // namespace
#else
namespace {
constexpr bool kDriverKnown = false;
bool calledFromDriver()
{
    return false;
}
} // namespace
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* malloc(size_t size)
{
    countOne();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    countOne();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size)
{
    countOne();
    return __libc_realloc(pointer, size);
}
}
void* operator new(size_t size)
{
    countOne();
    void* pointer = __libc_malloc(size ? size : 1);
    if (!pointer) {
        throw std::bad_alloc();
    }
    return pointer;
}
void operator delete(void* pointer) noexcept
{
    free(pointer);
}
void operator delete(void* pointer, size_t) noexcept
{
    free(pointer);
}
#endif

namespace {

// Counts allocations over a stretch of frames after a warm-up, then stops.
class FrameCounter : public VxServerObject {
public:
    FrameCounter(int warmUp_, int measured_) : VxServerObject(0), warmUp(warmUp_), measured(measured_) {}
    bool receive(const VxMessage& message) override
    {
        if (message.code == MSG_RENDER) {
            glClearColor(0.0f, 0.407f, 0.22f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            return true;
        }
        if (message.code != MSG_UPDATE) {
            return true;
        }
        frames++;
        if (frames == warmUp) {
            gAllocations = 0;
            gDriverAllocations = 0;
            tCounting = true;
        } else if (frames == warmUp + measured) {
            tCounting = false;
            counted = gAllocations;
            countedInDriver = gDriverAllocations;
            gSystem->requestStop();
        }
        return true;
    }
    int warmUp;
    int measured;
    int frames = 0;
    long counted = -1;
    long countedInDriver = -1;
};

class NullSink : public IVxFrameSink {
public:
    void onFrame(const uint8_t*, int, int, uint64_t) override { frames++; }
    int frames = 0;
};

class VxFrameAllocationTest : public VxEngineTest {
protected:
    void SetUp() override
    {
        VxEngineTest::SetUp();
        // The fixture's recorder grows a list with every message.
        delete recorder;
        recorder = nullptr;
    }
    void TearDown() override
    {
        tCounting = false;
        offline.stop();
        VxEngineTest::TearDown();
    }
    VxOfflineMode offline;
};

TEST_F(VxFrameAllocationTest, CountingSeesAnAllocation)
{
    // The counter itself must work, or the tests below prove nothing.
    gAllocations = 0;
    tCounting = true;
    void* volatile pointer = malloc(16);
    int* volatile object = new int(3);
    tCounting = false;
    free(pointer);
    delete object;
    EXPECT_GE(gAllocations.load(), 2);
}

TEST_F(VxFrameAllocationTest, LoopWithoutDisplayAllocatesNothingPerFrame)
{
    ASSERT_TRUE(createSystem());
    FrameCounter* counter = new FrameCounter(5, 200);
    ASSERT_TRUE(gServer->registerObject(counter));
    ASSERT_TRUE(gSystem->run());
    EXPECT_EQ(counter->counted, 0) << "allocations over 200 frames";
}

TEST_F(VxFrameAllocationTest, LoopWithOffscreenDisplayAllocatesNothingPerFrame)
{
    if (!kDriverKnown) {
        GTEST_SKIP() << "the driver's own allocations can be told apart only in the sanitizer build";
    }
    NullSink sink;
    dialogs.answerButton(7);
    ASSERT_TRUE(offline.start(60, &sink, &dialogs)) << vxGetWindowError();
    ASSERT_TRUE(createSystem());
    FrameCounter* counter = new FrameCounter(5, 100);
    ASSERT_TRUE(gServer->registerObject(counter));
    ASSERT_TRUE(gSystem->openDisplay(640, 480));
    ASSERT_TRUE(gSystem->run());
    EXPECT_EQ(sink.frames, 105);
    EXPECT_EQ(counter->counted, 0) << "allocations over 100 frames, read back included";
    RecordProperty("driverAllocations", std::to_string(counter->countedInDriver));
}

} // namespace
