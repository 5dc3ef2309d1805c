#pragma once
// The production's driver. As a server object it turns the music's sync
// values into scene commands; as the effect in layer 0 it clears every frame
// before the scenes draw. It loads every picture as a texture at start-up and
// owns those textures and every scene it switches on.

#include "Demo/DemoAssets.h"
#include "engine/kernel/VxEffectObject.h"
#include "engine/kernel/VxServerObject.h"

#include <GL/gl.h>

#include <cstdint>
#include <memory>

class DemoBlobs;
class DemoFlash;
class DemoImage;
class DemoLocks;
class DemoPrism;
class DemoQuenvar;
class DemoStars;
class DemoTolvin;
class DemoWords;

// A member card: portrait first, caption second.
struct DemoCard {
    DemoCard();
    ~DemoCard();
    std::unique_ptr<DemoImage> portrait;
    std::unique_ptr<DemoImage> caption;
};

class Demo : public VxServerObject, public VxEffectObject {
public:
    Demo();          // takes a fresh server id; not registered yet
    // Deletes the textures (while the display is open), posts MSG_QUIT and
    // deletes the scenes, last field first.
    ~Demo() override;

    // Registers with the server, joins effect layer 0, loads the pictures
    // before the flash run and sets the drawing state. False at the first
    // failure. The rest load one a frame from the first frame on, or at once
    // when a scene asks for one of them; one that fails ends the show.
    bool init();
    bool loadImage(GLuint texture, const char* name, bool mipmap);         // wraps (GL_REPEAT)
    bool loadClampedImage(GLuint texture, const char* name, bool mipmap);  // clamped at the edges

    bool receive(const VxMessage& message) override;
    bool update(float seconds) override;
    bool render() override;

    // Deletes the scenes in reverse order of the fields, then the textures
    // and the cached shape lists: everything the rendering context holds.
    void releaseGraphics();
    // Switches every scene off, last field first; the clear colour stays.
    void deleteScenes();

    std::unique_ptr<DemoPrism> prism;
    std::unique_ptr<DemoImage> logoImage;
    std::unique_ptr<DemoImage> presentsImage;
    std::unique_ptr<DemoImage> wrongImage;
    std::unique_ptr<DemoImage> iwinImage;
    std::unique_ptr<DemoBlobs> blobs;
    std::unique_ptr<DemoImage> titleImages[2];
    std::unique_ptr<DemoStars> stars;
    std::unique_ptr<DemoWords> words;
    std::unique_ptr<DemoQuenvar> quenvar;
    std::unique_ptr<DemoLocks> locks;
    std::unique_ptr<DemoTolvin> tolvin;
    std::unique_ptr<DemoFlash> flash;
    DemoCard fennochCard;
    DemoCard umbrastCard;
    DemoCard keltrixCard;
    DemoCard sovaneCard;
    DemoCard dorvashCard;
    DemoCard pelgrunCard;
    GLuint* textures = nullptr;     // DEMO_TEXTURE_COUNT names in asset order after init
    uint32_t textureCount = 0;

private:
    bool command(unsigned value);
    // Binds the texture, sets its filter (and clamping) and uploads the file.
    bool loadTexture(GLuint texture, const char* name, bool mipmap, bool clamped);
    // Load the rows asked for if they are not yet loaded.
    GLuint texture(DemoTexture index);                         // 0 when not loaded
    const GLuint* textureRange(uint32_t first, uint32_t count); // null when not loaded
    bool loadRow(uint32_t row);
    // Loads every row before end not loaded yet, keeping the bound texture;
    // false once any row has failed.
    bool loadRowsBefore(uint32_t end);
    void deleteTextures();

    bool graphicsReleased = false;  // the display has closed and taken our GL objects
    uint32_t loadedCount = 0;       // rows loaded, from the first on
    bool pictureFailed = false;     // a picture loaded after start failed
};

// The drawing state every effect assumes: colour material, depth test, a
// 90 degree perspective of the given aspect, identity modelview, flat shading
// and modulated textures.
void demoSetRenderState(float aspect);
