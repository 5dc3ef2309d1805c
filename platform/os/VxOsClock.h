#pragma once
// Stands in for QueryPerformanceCounter and QueryPerformanceFrequency. The
// counter is replaceable so that tools can run the engine on virtual time.

#include <cstdint>

class IVxCounter {
public:
    virtual ~IVxCounter() = default;
    virtual uint64_t getTicks() = 0;
    virtual uint64_t getFrequency() = 0;   // ticks per second, never 0
};

// The seam. Starts as the monotonic system counter; null restores it.
IVxCounter& vxCounter();
void vxSetCounter(IVxCounter* counter);

// The monotonic high-resolution counter of the machine.
class VxSystemCounter : public IVxCounter {
public:
    uint64_t getTicks() override;
    uint64_t getFrequency() override;
};

// A counter that moves only when told: frequency ticks per second.
class VxManualCounter : public IVxCounter {
public:
    explicit VxManualCounter(uint64_t frequency_) : frequency(frequency_ ? frequency_ : 1) {}
    uint64_t getTicks() override { return ticks; }
    uint64_t getFrequency() override { return frequency; }
    void advance(uint64_t count) { ticks += count; }
    void set(uint64_t count) { ticks = count; }

private:
    uint64_t frequency;
    uint64_t ticks = 0;
};
