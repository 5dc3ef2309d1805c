#include "DemoTestEngine.h"

#include "DemoTestGL.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxServer.h"

#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEngine.h"

bool TestDisplay::loadTextureFile(const char* name, bool mipmap)
{
    TestTextureLoad load{name, mipmap, 0, 0, 0, 0};
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    load.bound = static_cast<GLuint>(bound);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &load.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &load.wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &load.minFilter);
    // The load is recorded before the missing and damaged checks, so refused and delegated loads
    // also appear in loads.
    loads.push_back(load);
    if (missing.count(name) || damaged.count(name)) {
        return false;
    }
    if (pictures) {
        return pictures->loadTextureFile(name, mipmap);
    }
    const uint32_t colour = colourOf(name);
    unsigned char pixels[16];
    // All four pixels take the name's colour: red, green and blue from the top three bytes, with
    // alpha forced to 255.
    for (int i = 0; i < 4; ++i) {
        pixels[4 * i + 0] = static_cast<unsigned char>(colour >> 24);
        pixels[4 * i + 1] = static_cast<unsigned char>(colour >> 16);
        pixels[4 * i + 2] = static_cast<unsigned char>(colour >> 8);
        pixels[4 * i + 3] = 0xFF;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Success is judged only by the GL error flag after the upload.
    return glGetError() == GL_NO_ERROR;
}

bool TestDisplay::findTextureFile(const char* name)
{
    found.emplace_back(name);
    if (missing.count(name)) {
        return false;
    }
    return pictures ? pictures->findTextureFile(name) : true;
}

uint32_t TestDisplay::colourOf(const std::string& name)
{
    // FNV-1a over the name's bytes; forcing the low byte to 0xFF makes the result an opaque RGBA
    // value.
    uint32_t hash = 2166136261u;
    for (char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return (hash & 0xFFFFFF00u) | 0xFFu;
}

TestListener::TestListener() : VxServerObject(0)
{
    gServer->registerObject(this);
}

bool TestListener::receive(const VxMessage& message)
{
    received.push_back(message);
    return true;
}

int TestListener::count(int code) const
{
    int n = 0;
    for (const VxMessage& message : received) {
        n += message.code == code ? 1 : 0;
    }
    return n;
}

TestSystem::TestSystem() : VxServerObject(ID_SYSTEM)
{
    gServer->registerObject(this);
}

bool TestSystem::run()
{
    // A nested call returns false and runs no frames.
    if (running) {
        return false;
    }
    running = true;
    // A stop requested before run is discarded, so it cannot end this run early.
    stopRequested = false;
    frames = 0;
    // At least one frame always runs, and no run goes past 10000 frames.
    do {
        if (script) {
            for (unsigned char value : script(frames)) {
                // Sync values go out through gServer as if from ID_MUSIC, while update and render
                // are sent from this object.
                gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, &value);
            }
        }
        float seconds = frameTime;
        send(MSG_UPDATE, ID_ALL, &seconds);
        if (displayOpen) {
            send(MSG_RENDER, ID_ALL, nullptr);
        }
        if (afterFrame) {
            afterFrame(frames);
        }
        ++frames;
    } while (!stopRequested && frames < 10000);
    running = false;
    // Cleared again so that a stop requested during the last frame does not carry into the next
    // run.
    stopRequested = false;
    return true;
}

bool TestSystem::openDisplay(int width, int height)
{
    calls.push_back("openDisplay " + std::to_string(width) + "x" + std::to_string(height));
    displayOpen = !refuseDisplay;
    return displayOpen;
}

void TestSystem::closeDisplay()
{
    calls.push_back("closeDisplay");
    // Sent while the display, and so its context, still exists.
    send(MSG_DISPLAY_CLOSING, ID_ALL, nullptr);
    displayOpen = false;
}

bool TestSystem::openMusic(const char* name)
{
    calls.push_back(std::string("openMusic ") + name);
    musicOpen = !refuseMusic;
    return musicOpen;
}

void TestSystem::closeMusic()
{
    calls.push_back("closeMusic");
    send(MSG_MUSIC_CLOSING, ID_ALL, nullptr);
    musicOpen = false;
}

bool TestSystem::receive(const VxMessage& message)
{
    if (message.code == MSG_QUIT) {
        // The loop ends after the frame in which this arrives.
        requestStop();
    }
    return true;
}

TestSystem* testStartEngine()
{
    testResetGLState();
    if (!createServer() || !createEffect()) {
        return nullptr;
    }
    TestSystem* system = new TestSystem;
    gSystem = system;
    return system;
}
