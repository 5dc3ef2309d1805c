#include "Demo/Demo.h"

#include "Demo/DemoBlobs.h"
#include "Demo/DemoImage.h"
#include "Demo/DemoLocks.h"
#include "Demo/DemoPrism.h"
#include "Demo/DemoQuenvar.h"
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

const DemoAsset DEMO_ASSETS[DEMO_TEXTURE_COUNT] = {
    {"data\\wrong.png", false, false},
    {"data\\iwin.png", false, false},
    {"data\\quenvar.png", true, false},
    {"data\\presents.png", true, false},
    {"data\\demoname1.png", true, false},
    {"data\\demoname2.png", true, false},
    {"data\\dot.png", true, true},
    {"data\\a.png", true, false},
    {"data\\really.png", true, false},
    {"data\\nearly.png", true, false},
    {"data\\year.png", true, false},
    {"data\\four.png", true, false},
    {"data\\your.png", true, false},
    {"data\\velsk.png", true, false},
    {"data\\not.png", true, false},
    {"data\\is.png", true, false},
    {"data\\years.png", true, false},
    {"data\\these.png", true, false},
    {"data\\they.png", true, false},
    {"data\\with.png", true, false},
    {"data\\boy.png", true, false},
    {"data\\children.png", true, false},
    {"data\\french.png", true, false},
    {"data\\lock1.png", true, false},
    {"data\\lock2.png", true, false},
    {"data\\lock3.png", true, false},
    {"data\\lock4.png", true, false},
    {"data\\fennoch.png", true, false},
    {"data\\umbrast.png", true, false},
    {"data\\keltrix.png", true, false},
    {"data\\sovane.png", true, false},
    {"data\\dorvash.png", true, false},
    {"data\\arrows.png", false, false},
    {"data\\beer.png", false, false},
    {"data\\cccp.png", false, false},
    {"data\\dollar.png", false, false},
    {"data\\flower.png", false, false},
    {"data\\france.png", false, false},
    {"data\\gear.png", false, false},
    {"data\\hash.png", false, false},
    {"data\\japan.png", false, false},
    {"data\\moon.png", false, false},
    {"data\\mouse.png", false, false},
    {"data\\slashdot.png", false, false},
    {"data\\smiley1.png", false, false},
    {"data\\smiley2.png", false, false},
    {"data\\smiley3.png", false, false},
    {"data\\splat.png", false, false},
    {"data\\star.png", false, false},
    {"data\\sun.png", false, false},
    {"data\\wheel.png", false, false},
    {"data\\pelgrun.png", false, false},
    {"data\\fennochtext.png", false, false},
    {"data\\umbrasttext.png", false, false},
    {"data\\keltrixtext.png", false, false},
    {"data\\sovanetext.png", false, false},
    {"data\\dorvashtext.png", false, false},
    {"data\\pelgruntext.png", false, false},
};

namespace {

// A start that fails must say so; the display reports its own failures.
void demoReport(const char* text)
{
    if (gError) {
        gError->reportError("Demo", "%s", text);
    }
}

// Where the effects find their pictures in the asset table.
constexpr uint32_t TEXTURE_WRONG = 0;
constexpr uint32_t TEXTURE_IWIN = 1;
constexpr uint32_t TEXTURE_LOGO = 2;
constexpr uint32_t TEXTURE_PRESENTS = 3;
constexpr uint32_t TEXTURE_TITLE_UPPER = 4;
constexpr uint32_t TEXTURE_TITLE_LOWER = 5;
constexpr uint32_t TEXTURE_DOT = 6;
constexpr uint32_t TEXTURE_WORDS = 7;        // 16 names
constexpr uint32_t TEXTURE_LOCKS = 23;       // 4 names
constexpr uint32_t TEXTURE_FLASH = 32;       // 19 names
constexpr uint32_t FLASH_COUNT = 19;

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

const DemoRect FULL_SCREEN{0.0f, 0.0f, 1.0f, 1.0f};
const DemoRect BAND{0.2f, 0.4f, 0.6f, 0.2f};
const DemoRect UPPER_TITLE{0.2f, 0.3f, 0.6f, 0.2f};
const DemoRect LOWER_TITLE{0.2f, 0.5f, 0.6f, 0.2f};
const DemoRect PORTRAIT{0.0f, 0.2f, 0.4f, 0.8f};
const DemoRect CAPTION{0.4f, 0.6f, 0.6f, 0.4f};

void setClearColour(const ClearColour& colour)
{
    glClearColor(colour.r, colour.g, colour.b, colour.a);
}

bool addToLayer(VxEffectObject* effect, int layer)
{
    return gEffect && gEffect->addObject(effect, layer);
}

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
    if (slot) {
        slot.reset();
        return true;
    }
    if (colour) {
        setClearColour(*colour);
    }
    slot.reset(build());
    if (!slot || !setUp(*slot)) {
        return false;
    }
    return addToLayer(slot.get(), layer);
}

// A pair of overlay pictures switched together: the title and the member cards.
bool switchPair(std::unique_ptr<DemoImage>& first, std::unique_ptr<DemoImage>& second, GLuint firstTexture,
                const DemoRect& firstRect, GLuint secondTexture, const DemoRect& secondRect)
{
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
    const bool contextHeld = !graphicsReleased;
    deleteTextures();
    post(MSG_QUIT, ID_ALL, nullptr, 0);
    deleteScenes();
    if (contextHeld) {
        // Still open: the cached shapes go with the rest of our GL objects.
        releaseShapeLists();
    }
}

void Demo::deleteTextures()
{
    if (textures) {
        glDeleteTextures(static_cast<GLsizei>(textureCount), textures);
        free(textures);
        textures = nullptr;
        textureCount = 0;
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
    deleteTextures();
    textures = static_cast<GLuint*>(calloc(DEMO_TEXTURE_COUNT, sizeof(GLuint)));
    if (!textures) {
        demoReport("Not enough memory for the texture names.");
        return false;
    }
    textureCount = DEMO_TEXTURE_COUNT;
    graphicsReleased = false;
    glGenTextures(static_cast<GLsizei>(textureCount), textures);
    for (uint32_t i = 0; i < DEMO_TEXTURE_COUNT; ++i) {
        const DemoAsset& asset = DEMO_ASSETS[i];
        const bool loaded = asset.clamped ? loadClampedImage(textures[i], asset.file, asset.mipmap)
                                          : loadImage(textures[i], asset.file, asset.mipmap);
        if (!loaded) {
            return false;
        }
    }
    IVxDisplay* display = gSystem ? gSystem->getDisplay() : nullptr;
    const uint32_t width = display ? display->getWidth() : 0;
    const uint32_t height = display ? display->getHeight() : 0;
    // The client size now, not the size asked for.
    demoSetRenderState(height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f);
    return true;
}

bool Demo::loadImage(GLuint texture, const char* name, bool mipmap)
{
    IVxDisplay* display = gSystem ? gSystem->getDisplay() : nullptr;
    if (!display) {
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return display->loadTextureFile(name, mipmap);
}

bool Demo::loadClampedImage(GLuint texture, const char* name, bool mipmap)
{
    IVxDisplay* display = gSystem ? gSystem->getDisplay() : nullptr;
    if (!display) {
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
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
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

GLuint Demo::texture(uint32_t index) const
{
    return index < textureCount ? textures[index] : 0;
}

const GLuint* Demo::textureRange(uint32_t first, uint32_t count) const
{
    return first + count <= textureCount ? textures + first : nullptr;
}

bool Demo::receive(const VxMessage& message)
{
    if (message.code == MSG_DISPLAY_CLOSING) {
        // The last moment the context is current: release what it holds.
        releaseGraphics();
        return VxServerObject::receive(message);
    }
    if (message.code != MSG_MUSIC_SYNC || !message.data) {
        return VxServerObject::receive(message);
    }
    return command(*static_cast<const unsigned char*>(message.data));
}

bool Demo::command(unsigned value)
{
    switch (value) {
    case 0:
        if (gSystem) {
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
    case 3:
        return switchScene(wrongImage, nullptr, LAYER_PICTURES, [this] {
            return new (std::nothrow) DemoImage(texture(TEXTURE_WRONG), FULL_SCREEN, false);
        });
    case 4:
        return switchScene(iwinImage, nullptr, LAYER_PICTURES, [this] {
            return new (std::nothrow) DemoImage(texture(TEXTURE_IWIN), FULL_SCREEN, false);
        });
    case 5:
        return switchScene(logoImage, nullptr, LAYER_OVERLAYS, [this] {
            return new (std::nothrow) DemoImage(texture(TEXTURE_LOGO), BAND, true);
        });
    case 6:
        return switchScene(presentsImage, nullptr, LAYER_OVERLAYS, [this] {
            return new (std::nothrow) DemoImage(texture(TEXTURE_PRESENTS), BAND, true);
        });
    case 7:
        return switchScene(blobs, &GREEN, LAYER_SCENES, [] { return new (std::nothrow) DemoBlobs; });
    case 8:
        if (blobs) {
            blobs->reversed = !blobs->reversed;
        }
        return true;
    case 9:
        if (blobs) {
            blobs->wireframe = !blobs->wireframe;
        }
        return true;
    case 10:
        if (!textureRange(TEXTURE_WORDS, DemoWords::WORD_COUNT) && !words) {
            return false;
        }
        return switchScene(words, &DARK_GREEN, LAYER_SCENES, [this] {
            return new (std::nothrow) DemoWords(textureRange(TEXTURE_WORDS, DemoWords::WORD_COUNT));
        });
    case 11:
        if (words) {
            words->next();
        }
        return true;
    case 12:
        return switchPair(titleImages[0], titleImages[1], texture(TEXTURE_TITLE_UPPER), UPPER_TITLE,
                          texture(TEXTURE_TITLE_LOWER), LOWER_TITLE);
    case 13:
        if (blobs) {
            blobs->lighting = !blobs->lighting;
        }
        return true;
    case 14:
        if (blobs) {
            blobs->frozen = !blobs->frozen;
        }
        return true;
    case 15:
        return switchScene(stars, &DARK_GREEN, LAYER_OVERLAYS,
                           [this] { return new (std::nothrow) DemoStars(texture(TEXTURE_DOT)); });
    case 16:
        return switchScene(quenvar, &ORANGE, LAYER_SCENES, [] { return new (std::nothrow) DemoQuenvar; });
    case 17:
        if (!textureRange(TEXTURE_LOCKS, DemoLocks::RING_COUNT) && !locks) {
            return false;
        }
        return switchScene(locks, &DARK_GREEN, LAYER_SCENES, [this] {
            return new (std::nothrow) DemoLocks(textureRange(TEXTURE_LOCKS, DemoLocks::RING_COUNT));
        });
    case 18:
        if (stars) {
            stars->advance();
        }
        return true;
    case 19:
        return switchCard(fennochCard, texture(27), texture(52));
    case 20:
        return switchCard(umbrastCard, texture(28), texture(53));
    case 21:
        return switchCard(keltrixCard, texture(29), texture(54));
    case 22:
        return switchCard(sovaneCard, texture(30), texture(55));
    case 23:
        if (locks) {
            locks->toggleSpeed();
        }
        return true;
    case 24:
        return switchScene(tolvin, &DARK_GREEN, LAYER_SCENES, [] { return new (std::nothrow) DemoTolvin; });
    case 25:
        return switchCard(dorvashCard, texture(31), texture(56));
    case 26:
        setClearColour(DARK_GREEN);
        return true;
    case 27:
        setClearColour(ORANGE);
        return true;
    case 29:
        return switchCard(pelgrunCard, texture(51), texture(57));
    case 30:
        if (!textureRange(TEXTURE_FLASH, FLASH_COUNT) && !flash) {
            return false;
        }
        return switchScene(flash, nullptr, LAYER_PICTURES, [this] {
            return new (std::nothrow) DemoFlash(textureRange(TEXTURE_FLASH, FLASH_COUNT), FLASH_COUNT);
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
