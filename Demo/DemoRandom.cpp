#include "Demo/DemoRandom.h"

#include <cmath>

namespace {
// The portable generator given as an example in the C standard.
unsigned long gNext = 1;
unsigned long gSeed = 1;
} // namespace

void demoSeedRandom(unsigned seed)
{
    gSeed = seed;
    gNext = seed;
}

void demoRewindRandom()
{
    gNext = gSeed;
}

int demoRandom()
{
    gNext = (gNext * 1103515245ul + 12345ul) & 0xFFFFFFFFul;
    return static_cast<int>((gNext / 65536ul) % 32768ul);
}

float demoRandomUnit()
{
    return static_cast<float>(demoRandom()) * (1.0f / 32767.0f);
}

void demoRandomAxis(float axis[3])
{
    axis[0] = demoRandomUnit() + 0.1f;
    axis[1] = demoRandomUnit();
    axis[2] = demoRandomUnit();
    // x is at least 0.1, so the length is never 0.
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    axis[0] /= length;
    axis[1] /= length;
    axis[2] /= length;
}
