#pragma once
// Where the music's samples meet a capture's video frames. Frame k shows time
// k / fps: before it is drawn, the music is played up to and including
// toolLastSampleOfFrame(k), so a row heard at sample s is the command of the
// first frame k with k / fps >= s / 44,100, which toolFrameHearing names.
// Integers only: a time rounded first (to the millisecond, say) lands a row
// just past a frame's start in the frame before.

#include <cstdint>

constexpr uint64_t TOOL_AUDIO_RATE = 44100;

// The last sample played before video frame videoFrame is drawn; fps > 0.
constexpr uint64_t toolLastSampleOfFrame(uint64_t videoFrame, uint64_t fps)
{
    return videoFrame * TOOL_AUDIO_RATE / fps;
}

// The video frame in which a row heard at sample is first shown: the ceiling
// of sample * fps / 44,100; fps > 0.
constexpr uint64_t toolFrameHearing(uint64_t sample, uint64_t fps)
{
    return (sample * fps + TOOL_AUDIO_RATE - 1) / TOOL_AUDIO_RATE;
}
