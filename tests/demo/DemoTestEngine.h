#pragma once
// Stand-ins for the parts of the engine the driver talks to: a display that
// makes solid fixture textures instead of reading PNG files, a music object
// that remembers what it was told, and a system object that hands them out.
// The message server and the effect host are the engine's own.

#include "engine/display/IVxDisplay.h"
#include "engine/display/IVxMusic.h"
#include "engine/kernel/IVxEffect.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxEffectObject.h"
#include "engine/kernel/VxServerObject.h"

#include <GL/gl.h>

#include <set>
#include <string>
#include <vector>

// What the display saw at one texture load.
struct TestTextureLoad {
    std::string name;
    bool mipmap;
    GLuint bound;
    GLint wrapS;
    GLint wrapT;
    GLint minFilter;
};

class TestDisplay : public IVxDisplay {
public:
    void present() override {}
    bool loadTexture(IVxInputStream&, bool) override { return false; }
    // Fills the bound texture with a 2 by 2 picture of colourOf(name), or
    // fails for a missing name; with pictures set, that display loads the
    // file itself (the load is still recorded).
    bool loadTextureFile(const char* name, bool mipmap) override;
    // Recorded in found; false for a missing name (a damaged one is found).
    bool findTextureFile(const char* name) override;
    uint32_t getWidth() override { return width; }
    uint32_t getHeight() override { return height; }
    float getPixelScale() override { return pixelScale; }
    const char* getTitle() override { return title.c_str(); }
    void setTitle(const char* text) override { title = text; }

    // 0xRRGGBBFF, distinct for every file name.
    static uint32_t colourOf(const std::string& name);

    uint32_t width = 640;
    uint32_t height = 480;
    float pixelScale = 1.0f;
    std::string title;
    std::set<std::string> missing;
    std::set<std::string> damaged;      // found, but their load fails
    std::vector<TestTextureLoad> loads;
    std::vector<std::string> found;
    IVxDisplay* pictures = nullptr;
};

class TestMusic : public IVxMusic {
public:
    void play() override { ++plays; }
    void stop() override { ++stops; }
    void pause() override {}
    void resume() override {}
    bool isPlaying() override { return plays > stops; }
    bool isPaused() override { return false; }
    float getPosition() override { return 0.0f; }
    bool setPosition(float) override { return true; }
    bool setFramePosition(uint64_t) override { return true; }
    uint32_t getCues(const VxMusicCue** cues) override
    {
        *cues = nullptr;
        return 0;
    }
    bool beginReload(IVxInputStream&) override { return false; }
    VxReloadState finishReload() override { return VxReloadState::NONE; }

    int plays = 0;
    int stops = 0;
};

// Opens, closes and hands out its display and music, and runs frames like
// the engine's frame loop: each frame first delivers the sync values the
// script gives for it (as the music window does while messages are pumped),
// then broadcasts MSG_UPDATE and, with a display, MSG_RENDER. A stop request
// or a MSG_QUIT ends the loop after the current frame. Registered under
// ID_SYSTEM.
class TestSystem : public IVxSystem, public VxServerObject {
public:
    TestSystem();
    bool run() override;
    void requestStop() override
    {
        ++stopRequests;
        stopRequested = true;
    }
    void pause() override { paused = true; }
    void resume() override { paused = false; }
    bool openDisplay(int width, int height) override;
    void closeDisplay() override;
    bool openMusic(const char* name) override;
    void closeMusic() override;
    bool isRunning() override { return running; }
    bool isPaused() override { return paused; }
    float getTime() override { return time; }
    float getFrameTime() override { return frameTime; }
    void setTime(float) override {}
    IVxDisplay* getDisplay() override { return displayOpen ? &display : nullptr; }
    IVxMusic* getMusic() override { return musicOpen ? &music : nullptr; }
    void seek(double seconds) override { seeks.push_back(seconds); }
    void setReplayRate(unsigned) override {}
    void reloadMusic() override { ++reloads; }
    void watchMusic(bool on) override { watching = on; }
    bool receive(const VxMessage& message) override;

    TestDisplay display;
    TestMusic music;
    bool displayOpen = true;
    bool musicOpen = true;
    bool refuseMusic = false;
    bool refuseDisplay = false;
    int stopRequests = 0;
    float frameTime = 0.0f;
    float time = 0.0f;                       // what getTime answers
    bool paused = false;
    std::vector<double> seeks;               // every seek asked for
    int reloads = 0;                         // reloads asked for
    bool watching = false;
    int frames = 0;                          // frames run by the last run
    std::vector<std::string> calls;          // opens and closes, in order
    // Sync values for frame n (0 first); may also look at the scene.
    std::vector<unsigned char> (*script)(int frame) = nullptr;
    void (*afterFrame)(int frame) = nullptr;

private:
    bool running = false;
    bool stopRequested = false;
};

// Registers with the server and keeps every message it receives.
class TestListener : public VxServerObject {
public:
    TestListener();
    bool receive(const VxMessage& message) override;
    int count(int code) const;

    std::vector<VxMessage> received;
};

// An empty effect object that marks a layer.
class TestMarker : public VxEffectObject {};

// Passes additions on to the real host, but refuses one layer.
class TestRefusingEffect : public IVxEffect {
public:
    TestRefusingEffect(IVxEffect* inner_, int refused_) : inner(inner_), refused(refused_) {}
    bool addObject(VxEffectObject* object, int layer) override
    {
        return layer != refused && inner->addObject(object, layer);
    }

private:
    IVxEffect* inner;
    int refused;
};

// The real message server and effect host with a stand-in system object as
// gSystem, on a fresh OpenGL state; null when the server or host cannot be
// made. destroyEngine takes all three down again.
TestSystem* testStartEngine();
