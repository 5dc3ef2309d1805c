/*
 * Drives the show: sync bytes from the music arrive through receive, and command maps each value
 * to a scene switch, a change to a running scene, or a clear-colour change. Scenes live in the
 * Demo's unique_ptr fields. Switching one on builds it, runs its set-up and adds it to an effect
 * layer; switching it off resets the pointer. init registers the object, joins layer 0, creates
 * the texture names and loads the rows before the flash run; render then loads one more row per
 * frame, and texture and textureRange load earlier rows on demand. releaseGraphics, on display
 * close, or the destructor tears it all down.
 */
#include "Demo/Demo.h"

#include "Demo/DemoBlobs.h"
#include "Demo/DemoImage.h"
#include "Demo/DemoLocks.h"
#include "Demo/DemoPrism.h"
#include "Demo/DemoQuenvar.h"
#include "Demo/DemoRandom.h"
#include "Demo/DemoShapes.h"
#include "Demo/DemoStars.h"
#include "Demo/DemoTolvin.h"
#include "Demo/DemoWords.h"
#include "engine/display/IVxDisplay.h"
#include "engine/kernel/IVxEffect.h"
#include "engine/kernel/IVxError.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxEngine.h"

#include <GL/glu.h>

#include <cstdlib>
#include <new>

namespace {

// A start that fails must say so; the display reports its own failures.
void demoReport(const char* text)
{
    // Without an error service the failure goes unreported, but the caller still gets false.
    if (gError) {
        gError->reportError("Demo", "%s", text);
    }
}

// Ties the asset runs to the sizes the word and lock scenes declare, so adding or removing a row
// in either run fails the build.
static_assert(DEMO_WORD_TEXTURE_COUNT == DemoWords::WORD_COUNT, "one picture per word");
static_assert(DEMO_LOCK_TEXTURE_COUNT == DemoLocks::RING_COUNT, "one picture per ring");

// Layer 0 is taken by the Demo itself in init; scenes, overlays and full-screen pictures go in
// these.
constexpr int LAYER_SCENES = 1;
constexpr int LAYER_OVERLAYS = 2;
constexpr int LAYER_PICTURES = 3;

struct ClearColour {
    float r, g, b, a;
};

const ClearColour BLACK{0.0f, 0.0f, 0.0f, 0.0f};
const ClearColour GREEN{0.22f, 0.8f, 0.22f, 1.0f};
const ClearColour DARK_GREEN{0.0f, 0.407f, 0.22f, 1.0f};
const ClearColour ORANGE{1.0f, 0.526f, 0.02f, 1.0f};

// Rectangles in the DemoImage screen square: x, y, width, height with y downwards. BAND, for
// example, covers x 0.2 to 0.8 and y 0.4 to 0.6, a strip through the middle.
const DemoRect FULL_SCREEN{0.0f, 0.0f, 1.0f, 1.0f};
const DemoRect BAND{0.2f, 0.4f, 0.6f, 0.2f};
const DemoRect UPPER_TITLE{0.2f, 0.3f, 0.6f, 0.2f};
const DemoRect LOWER_TITLE{0.2f, 0.5f, 0.6f, 0.2f};
// The portrait fills the left 0.4 from y 0.2 down; the caption sits to its right in the bottom
// 0.4.
const DemoRect PORTRAIT{0.0f, 0.2f, 0.4f, 0.8f};
const DemoRect CAPTION{0.4f, 0.6f, 0.6f, 0.4f};

void setClearColour(const ClearColour& colour)
{
    glClearColor(colour.r, colour.g, colour.b, colour.a);
}

bool addToLayer(VxEffectObject* effect, int layer)
{
    // False also when there is no effect manager; the object then stays in its slot, undrawn.
    return gEffect && gEffect->addObject(effect, layer);
}

// Scenes with a setup method run it; the exact-match overloads below win over the template for the
// types built ready to draw.
template <typename T>
bool setUp(T& scene)
{
    return scene.setup();
}
bool setUp(DemoImage&)
{
    return true;
}
bool setUp(DemoFlash&)
{
    return true;
}
bool setUp(DemoQuenvar&)
{
    return true;
}

// A single scene: off when it is on; otherwise the clear colour (if any),
// a new effect, its set-up and its layer. False when it cannot be shown.
template <typename T, typename Build>
bool switchScene(std::unique_ptr<T>& slot, const ClearColour* colour, int layer, Build build)
{
    // A second command with the same value switches the scene off by destroying it.
    if (slot) {
        slot.reset();
        return true;
    }
    if (colour) {
        setClearColour(*colour);
    }
    // build uses nothrow new, so a null slot here means the allocation failed.
    slot.reset(build());
    // On failure the half-made scene stays in the slot, so the next command for it switches it off
    // rather than retrying.
    if (!slot || !setUp(*slot)) {
        return false;
    }
    return addToLayer(slot.get(), layer);
}

// A pair of overlay pictures switched together: the title and the member cards.
bool switchPair(std::unique_ptr<DemoImage>& first, std::unique_ptr<DemoImage>& second, GLuint firstTexture,
                const DemoRect& firstRect, GLuint secondTexture, const DemoRect& secondRect)
{
    // The pair's state is read from first alone, since both are set and reset together.
    if (first) {
        first.reset();
        second.reset();
        return true;
    }
    first.reset(new (std::nothrow) DemoImage(firstTexture, firstRect, true));
    second.reset(new (std::nothrow) DemoImage(secondTexture, secondRect, true));
    if (!first || !second) {
        return false;
    }
    if (!addToLayer(first.get(), LAYER_OVERLAYS)) {
        return false;
    }
    return addToLayer(second.get(), LAYER_OVERLAYS);
}

bool switchCard(DemoCard& card, GLuint portrait, GLuint caption)
{
    return switchPair(card.portrait, card.caption, portrait, PORTRAIT, caption, CAPTION);
}

} // namespace

DemoCard::DemoCard() = default;
DemoCard::~DemoCard() = default;

void demoSetRenderState(float aspect)
{
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A vertical field of 90 degrees, near plane at 1 and far plane at 1000 eye units.
    gluPerspective(90.0, aspect, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_FLAT);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

Demo::Demo() : VxServerObject(0)
{
}

Demo::~Demo()
{
    // Read before teardown: once the display has closed, the shape lists are already gone and must
    // not be released a second time.
    const bool contextHeld = !graphicsReleased;
    deleteTextures();
    // Sent to every object before the scenes are deleted.
    post(MSG_QUIT, ID_ALL, nullptr, 0);
    deleteScenes();
    if (contextHeld) {
        // Still open: the cached shapes go with the rest of our GL objects.
        releaseShapeLists();
    }
}

void Demo::deleteTextures()
{
    // textures is null before init and after a release, so a second call does nothing; resetting
    // loadedCount stops render from loading further rows.
    if (textures) {
        glDeleteTextures(static_cast<GLsizei>(textureCount), textures);
        free(textures);
        textures = nullptr;
        textureCount = 0;
        loadedCount = 0;
    }
}

void Demo::deleteScenes()
{
    // Reverse order of the fields; a card's caption before its portrait.
    DemoCard* cards[] = {&pelgrunCard, &dorvashCard, &sovaneCard, &keltrixCard, &umbrastCard, &fennochCard};
    for (DemoCard* card : cards) {
        card->caption.reset();
        card->portrait.reset();
    }
    flash.reset();
    tolvin.reset();
    locks.reset();
    quenvar.reset();
    words.reset();
    stars.reset();
    titleImages[1].reset();
    titleImages[0].reset();
    blobs.reset();
    iwinImage.reset();
    wrongImage.reset();
    presentsImage.reset();
    logoImage.reset();
    prism.reset();
}

void Demo::releaseGraphics()
{
    deleteTextures();
    deleteScenes();
    releaseShapeLists();
    // Set last, so a later destructor skips the shape lists.
    graphicsReleased = true;
}

bool Demo::init()
{
    if (!gServer || !gServer->registerObject(this)) {
        demoReport("Unable to register the show with the message server.");
        return false;
    }
    if (!addToLayer(this, 0)) {
        demoReport("Unable to add the show to the effect layers.");
        return false;
    }
    // Frees the names from any earlier init before allocating new ones.
    deleteTextures();
    textures = static_cast<GLuint*>(calloc(DEMO_TEXTURE_COUNT, sizeof(GLuint)));
    if (!textures) {
        demoReport("Not enough memory for the texture names.");
        return false;
    }
    textureCount = DEMO_TEXTURE_COUNT;
    // Cleared so a destructor after a fresh init releases the shape lists again.
    graphicsReleased = false;
    glGenTextures(static_cast<GLsizei>(textureCount), textures);
    loadedCount = 0;
    pictureFailed = false;
    // loadedCount covers the loaded prefix; if row i fails, rows 0 to i-1 stay counted and init
    // returns false.
    for (uint32_t i = 0; i < DEMO_PICTURES_AT_START; ++i) {
        if (!loadRow(i)) {
            return false;
        }
        loadedCount = i + 1;
    }
    // A picture loaded later must at least be there now, so that a missing
    // file still stops the show before the music plays.
    IVxDisplay* display = gSystem ? gSystem->getDisplay() : nullptr;
    for (uint32_t i = DEMO_PICTURES_AT_START; i < DEMO_TEXTURE_COUNT; ++i) {
        if (!display || !display->findTextureFile(DEMO_ASSETS[i].file)) {
            return false;
        }
    }
    // With no display the aspect falls back to 1; a 1280 by 720 client gives about 1.78.
    const uint32_t width = display ? display->getWidth() : 0;
    const uint32_t height = display ? display->getHeight() : 0;
    // The client size now, not the size asked for.
    demoSetRenderState(height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f);
    return true;
}

bool Demo::loadRow(uint32_t row)
{
    // row indexes both DEMO_ASSETS and textures, so callers keep it below textureCount.
    const DemoAsset& asset = DEMO_ASSETS[row];
    return asset.clamped ? loadClampedImage(textures[row], asset.file, asset.mipmap)
                         : loadImage(textures[row], asset.file, asset.mipmap);
}

bool Demo::loadRowsBefore(uint32_t end)
{
    // After one failure every later request fails without retrying; no textures means init has not
    // run or the graphics were released.
    if (pictureFailed || !textures) {
        return false;
    }
    // Rows load as a prefix, so a count at or past end means every requested row is already there.
    if (loadedCount >= end) {
        return true;
    }
    // A scene may be drawing with its picture bound: the binding stays.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Also bounded by textureCount. With loadedCount 32 and end 34, rows 32 and 33 load and the
    // count ends at 34.
    while (loadedCount < end && loadedCount < textureCount) {
        if (!loadRow(loadedCount)) {
            // Reported by the loader; the show ends at the next frame.
            pictureFailed = true;
            break;
        }
        ++loadedCount;
    }
    // loadTexture binds each row's own name, so the caller's binding is put back here.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return !pictureFailed;
}

bool Demo::loadImage(GLuint texture, const char* name, bool mipmap)
{
    return loadTexture(texture, name, mipmap, false);
}

bool Demo::loadClampedImage(GLuint texture, const char* name, bool mipmap)
{
    return loadTexture(texture, name, mipmap, true);
}

bool Demo::loadTexture(GLuint texture, const char* name, bool mipmap, bool clamped)
{
    IVxDisplay* display = gSystem ? gSystem->getDisplay() : nullptr;
    if (!display) {
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only the minifying filter is set; the magnifying filter keeps GL's default.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Without clamping the wrap modes keep GL's default, GL_REPEAT.
    if (clamped) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    }
    // The file is uploaded to whatever texture is bound, which is why the bind comes first.
    return display->loadTextureFile(name, mipmap);
}

bool Demo::update(float seconds)
{
    return VxEffectObject::update(seconds);
}

bool Demo::render()
{
    if (!VxEffectObject::render()) {
        return false;
    }
    // Clears before the first-frame check below, so even a failing frame starts blank.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The pictures not loaded at start come one a frame, in table order, so
    // that no frame carries more than one picture's decoding and upload.
    if (pictureFailed) {
        return false;
    }
    // True when every row is loaded or the textures are gone; otherwise exactly one more row
    // loads, so loadedCount 40 loads row 40.
    return !textures || loadedCount >= textureCount || loadRowsBefore(loadedCount + 1);
}

GLuint Demo::texture(DemoTexture index)
{
    // An index past the table gives 0 without loading anything, and so does a failed load; 0 is
    // GL's default texture.
    return index < textureCount && loadRowsBefore(index + 1) ? textures[index] : 0;
}

const GLuint* Demo::textureRange(uint32_t first, uint32_t count)
{
    // Loads the whole run before returning it. The flash run, first 32 and count 19, loads through
    // row 50.
    return first + count <= textureCount && loadRowsBefore(first + count) ? textures + first : nullptr;
}

bool Demo::receive(const VxMessage& message)
{
    if (message.code == MSG_DISPLAY_CLOSING) {
        // The last moment the context is current: release what it holds.
        releaseGraphics();
        return VxServerObject::receive(message);
    }
    if (message.code == MSG_REWIND) {
        // The state of a show that has not begun: a replay of the script follows.
        deleteScenes();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        demoRewindRandom();
        return VxServerObject::receive(message);
    }
    // Any other message, and a sync without data, goes to the base class.
    if (message.code != MSG_MUSIC_SYNC || !message.data) {
        return VxServerObject::receive(message);
    }
    // The payload is read as one byte, so command values run from 0 to 255.
    return command(*static_cast<const unsigned char*>(message.data));
}

namespace {

// The pictures switched on and off alone.
struct ImageScene {
    unsigned command;
    // The Demo field that holds this picture while it is on.
    std::unique_ptr<DemoImage> Demo::*slot;
    DemoTexture texture;
    // Bound to one of the namespace-scope rectangles above, which last for the whole program.
    const DemoRect& rect;
    bool blend;
    int layer;
};

// No command value appears in more than one of these tables or the switch in command, and a value
// found in a table returns before the switch.
const ImageScene IMAGE_SCENES[] = {
    {3, &Demo::wrongImage, DEMO_TEXTURE_WRONG, FULL_SCREEN, false, LAYER_PICTURES},
    {4, &Demo::iwinImage, DEMO_TEXTURE_IWIN, FULL_SCREEN, false, LAYER_PICTURES},
    {5, &Demo::logoImage, DEMO_TEXTURE_QUENVAR, BAND, true, LAYER_OVERLAYS},
    {6, &Demo::presentsImage, DEMO_TEXTURE_PRESENTS, BAND, true, LAYER_OVERLAYS},
};

// The member cards: portrait and caption.
struct CardScene {
    unsigned command;
    DemoCard Demo::*card;
    DemoTexture portrait;
    DemoTexture caption;
};

// Listed in command order, not in the order of the Demo's fields.
const CardScene CARD_SCENES[] = {
    {19, &Demo::fennochCard, DEMO_TEXTURE_FENNOCH, DEMO_TEXTURE_FENNOCHTEXT},
    {20, &Demo::umbrastCard, DEMO_TEXTURE_UMBRAST, DEMO_TEXTURE_UMBRASTTEXT},
    {21, &Demo::keltrixCard, DEMO_TEXTURE_KELTRIX, DEMO_TEXTURE_KELTRIXTEXT},
    {22, &Demo::sovaneCard, DEMO_TEXTURE_SOVANE, DEMO_TEXTURE_SOVANETEXT},
    {25, &Demo::dorvashCard, DEMO_TEXTURE_DORVASH, DEMO_TEXTURE_DORVASHTEXT},
    {29, &Demo::pelgrunCard, DEMO_TEXTURE_PELGRUN, DEMO_TEXTURE_PELGRUNTEXT},
};

// The blobs' switches, each flipped by its own command.
struct BlobSwitch {
    unsigned command;
    bool DemoBlobs::*flag;
};

const BlobSwitch BLOB_SWITCHES[] = {
    {8, &DemoBlobs::reversed},
    {9, &DemoBlobs::wireframe},
    {13, &DemoBlobs::lighting},
    {14, &DemoBlobs::frozen},
};

} // namespace

bool Demo::command(unsigned value)
{
    for (const ImageScene& scene : IMAGE_SCENES) {
        if (scene.command == value) {
            // The lambda runs only when switching on, so the picture is fetched only then.
            return switchScene(this->*scene.slot, nullptr, scene.layer, [this, &scene] {
                return new (std::nothrow) DemoImage(texture(scene.texture), scene.rect, scene.blend);
            });
        }
    }
    for (const CardScene& scene : CARD_SCENES) {
        if (scene.command == value) {
            // Both rows are fetched before switchCard runs, even when the card is being switched
            // off.
            return switchCard(this->*scene.card, texture(scene.portrait), texture(scene.caption));
        }
    }
    for (const BlobSwitch& change : BLOB_SWITCHES) {
        if (change.command == value) {
            // With no blobs on, the toggle is dropped and the command still succeeds.
            if (blobs) {
                blobs.get()->*change.flag = !(blobs.get()->*change.flag);
            }
            return true;
        }
    }
    switch (value) {
    case 0:
        if (gSystem) {
            // Only requests the stop; the show keeps running until the system acts on it.
            gSystem->requestStop();
        }
        return true;
    case 1:
        return switchScene(prism, &BLACK, LAYER_SCENES, [] { return new (std::nothrow) DemoPrism; });
    case 2:
        if (prism) {
            prism->phase += 1;
        }
        return true;
    case 7:
        return switchScene(blobs, &GREEN, LAYER_SCENES, [] { return new (std::nothrow) DemoBlobs; });
    case 10:
        // If the run cannot be loaded, switching on fails, but a words scene that is already on
        // can still be switched off.
        if (!textureRange(DEMO_WORD_TEXTURES, DEMO_WORD_TEXTURE_COUNT) && !words) {
            return false;
        }
        return switchScene(words, &DARK_GREEN, LAYER_SCENES, [this] {
            return new (std::nothrow) DemoWords(textureRange(DEMO_WORD_TEXTURES, DEMO_WORD_TEXTURE_COUNT));
        });
    case 11:
        if (words) {
            words->next();
        }
        return true;
    case 12:
        return switchPair(titleImages[0], titleImages[1], texture(DEMO_TEXTURE_DEMONAME1), UPPER_TITLE,
                          texture(DEMO_TEXTURE_DEMONAME2), LOWER_TITLE);
    case 15:
        // The stars go in the overlay layer but still set the dark green clear colour.
        return switchScene(stars, &DARK_GREEN, LAYER_OVERLAYS,
                           [this] { return new (std::nothrow) DemoStars(texture(DEMO_TEXTURE_DOT)); });
    case 16:
        return switchScene(quenvar, &ORANGE, LAYER_SCENES, [] { return new (std::nothrow) DemoQuenvar; });
    case 17:
        if (!textureRange(DEMO_LOCK_TEXTURES, DEMO_LOCK_TEXTURE_COUNT) && !locks) {
            return false;
        }
        return switchScene(locks, &DARK_GREEN, LAYER_SCENES, [this] {
            return new (std::nothrow) DemoLocks(textureRange(DEMO_LOCK_TEXTURES, DEMO_LOCK_TEXTURE_COUNT));
        });
    case 18:
        if (stars) {
            stars->advance();
        }
        return true;
    case 23:
        if (locks) {
            locks->toggleSpeed();
        }
        return true;
    case 24:
        return switchScene(tolvin, &DARK_GREEN, LAYER_SCENES, [] { return new (std::nothrow) DemoTolvin; });
    case 26:
        // Changes only the clear colour; no scene is switched.
        setClearColour(DARK_GREEN);
        return true;
    case 27:
        setClearColour(ORANGE);
        return true;
    case 30:
        if (!textureRange(DEMO_FLASH_TEXTURES, DEMO_FLASH_TEXTURE_COUNT) && !flash) {
            return false;
        }
        // No clear colour: the flash covers the whole screen.
        return switchScene(flash, nullptr, LAYER_PICTURES, [this] {
            return new (std::nothrow) DemoFlash(textureRange(DEMO_FLASH_TEXTURES, DEMO_FLASH_TEXTURE_COUNT),
                                                DEMO_FLASH_TEXTURE_COUNT);
        });
    case 31:
        if (flash) {
            flash->step();
        }
        return true;
    default:
        // 28 does nothing; values above 31 are not commands.
        return true;
    }
}
