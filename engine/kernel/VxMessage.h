#pragma once
// Message codes, server ids and the record a handler receives.

enum VxMessageCode {
    MSG_UPDATE = 1,           // data: float* seconds since the previous frame
    MSG_RENDER = 2,
    MSG_QUIT = 3,
    MSG_DISPLAY_OPENED = 4,
    MSG_DISPLAY_CLOSING = 5,
    MSG_MUSIC_OPENED = 7,
    MSG_MUSIC_CLOSING = 8,
    MSG_MUSIC_SYNC = 9,       // data: unsigned char* sync value
    MSG_START = 10,
    MSG_STOP = 11,
    MSG_PAUSE = 12,
    MSG_RESUME = 13,
    MSG_REWIND = 14,          // the show goes back to its start state before a replay
    MSG_SEEKED = 15,          // data: const VxSeekResult* where the replay ended
    MSG_KEY = 16,             // data: unsigned* virtual key pressed in the display window
};

// What a seek has done, for the objects that follow the music themselves.
struct VxSeekResult {
    double seconds;           // the clock's time after the seek
    unsigned long long musicFrame;   // the music's position in 44,100 Hz frames
};

enum VxServerId {
    ID_ALL = 1,               // every registered object but the sender
    ID_SERVER = 2,            // target: flush only; sender of a broadcast: no flush
    ID_DISPLAY = 3,
    ID_MUSIC = 4,
    ID_SYSTEM = 5,
    ID_EFFECT = 6,
    ID_FIRST_DYNAMIC = 1000,
};

struct VxMessage {
    int code;
    int target;
    int sender;
    void* data;
};
