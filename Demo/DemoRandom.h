#pragma once
// The production's pseudo-random generator: values 0 to 32767 on every
// platform, so that rand() * (1 / 32767) stays within 0 to 1 and a fixed seed
// gives the same layouts everywhere (the C library's rand does not promise
// either: glibc's reaches 2^31 - 1).

constexpr int DEMO_RANDOM_MAX = 32767;

void demoSeedRandom(unsigned seed);
// Back to the start of the sequence of the last seed: a show rebuilt from
// its start draws the same layouts again.
void demoRewindRandom();
int demoRandom();                // 0 to DEMO_RANDOM_MAX
float demoRandomUnit();          // demoRandom() * (1 / 32767) in single precision
// A random unit axis: (r + 0.1, r, r) with a fresh r per component, drawn
// in the order x, y, z, divided by its length.
void demoRandomAxis(float axis[3]);
