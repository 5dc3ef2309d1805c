// The driver: start-up with the asset table, the scene commands sent through
// the message server as the music sends them, and the teardown.

#include "DemoDeleteRecorder.h"
#include "DemoTestEngine.h"
#include "DemoTestGL.h"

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
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServer.h"
#include "platform/os/VxOsDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace {

// An RGBA clear colour as four floats, compared component by component within 1e-6.
struct Colour {
    float r, g, b, a;
};

const Colour BLACK{0, 0, 0, 0};
const Colour GREEN{0.22f, 0.8f, 0.22f, 1};
const Colour DARK_GREEN{0, 0.407f, 0.22f, 1};
const Colour ORANGE{1, 0.526f, 0.02f, 1};
const Colour UNTOUCHED{0.5f, 0.25f, 0.75f, 0.5f};   // set by the tests, never by a command

// Reads the current GL clear colour, which is what the scene and colour commands set.
Colour clearColour()
{
    GLfloat v[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, v);
    return Colour{v[0], v[1], v[2], v[3]};
}

void expectColour(const Colour& actual, const Colour& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-6f);
    EXPECT_NEAR(actual.g, expected.g, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
    EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}

// The driver fixture needs a GL context and installs scripted dialogs so any message box is
// recorded. It starts the engine and registers a TestListener that counts messages. It also puts
// one marker effect on each of layers 1 to 3, so that layerOf can tell which layer an effect
// joined.
class DemoDriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!testOpenGL()) {
            GTEST_SKIP() << "no OpenGL context";
        }
        vxSetDialogs(&dialogs);
        system = testStartEngine();
        ASSERT_NE(system, nullptr);
        // Created before the driver, so the listener takes ID_FIRST_DYNAMIC and the driver gets
        // the next id.
        listener = new TestListener;
        for (int layer = 1; layer <= 3; ++layer) {
            markers[layer] = new TestMarker;
            ASSERT_TRUE(gEffect->addObject(markers[layer], layer));
        }
    }

    void TearDown() override
    {
        // Tests in which the server has already deleted the driver set this flag so it is not
        // deleted twice; a demo left null is deleted harmlessly.
        if (!demoDeletedByServer) {
            delete demo;
        }
        destroyEngine();
        vxSetDialogs(nullptr);
        // Any message the production shows through the dialogs fails the test, whatever else the
        // test checked.
        EXPECT_TRUE(dialogs.shown.empty()) << "the production showed a message";
    }

    // A driver with all 58 fixture textures.
    void startDriver()
    {
        demo = new Demo;
        ASSERT_TRUE(demo->init());
        // The driver's own list stands for layer 0 in layerOf.
        markers[0] = demo;
    }

    bool sync(unsigned value)
    {
        // The id is read before sending because a failing command can get the driver deleted. The
        // return value tells whether the driver is still registered afterwards.
        const int id = demo->VxServerObject::id;
        // The music sends one byte, so a larger value wraps; 256 would arrive as 0.
        unsigned char byte = static_cast<unsigned char>(value);
        gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, &byte);
        return gServer->findObject(id) != nullptr;
    }

    void frame(float seconds = 0.02f)
    {
        // frameTime is set before the update so anything reading the system's frame time sees the
        // same step. The update and the render together make one whole frame.
        system->frameTime = seconds;
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds);
        gServer->send(MSG_RENDER, ID_ALL, ID_SYSTEM, nullptr);
    }

    // Finds an effect's layer by comparing its list with the list of each layer's marker. Returns
    // -1 for a null effect, an effect in no list, or a list that is no known layer.
    int layerOf(const VxEffectObject* effect) const
    {
        if (!effect || !effect->list) {
            return -1;
        }
        for (int layer = 0; layer <= 3; ++layer) {
            if (markers[layer] && effect->list == markers[layer]->list) {
                return layer;
            }
        }
        return -1;
    }

    VxScriptedDialogs dialogs;
    TestSystem* system = nullptr;
    TestListener* listener = nullptr;
    Demo* demo = nullptr;
    bool demoDeletedByServer = false;
    VxEffectObject* markers[4] = {};
};

// ---- start-up --------------------------------------------------------------

// The pictures in the order the scene commands rely on, written out by hand
// rather than taken from the table under test.
const char* const EXPECTED_FILES[] = {
    "wrong", "iwin", "quenvar", "presents", "demoname1", "demoname2", "dot",
    "a", "really", "nearly", "year", "four", "your", "velsk", "not", "is", "years", "these", "they",
    "with", "boy", "children", "french",
    "lock1", "lock2", "lock3", "lock4",
    "fennoch", "umbrast", "keltrix", "sovane", "dorvash",
    "arrows", "beer", "cccp", "dollar", "flower", "france", "gear", "hash", "japan", "moon", "mouse",
    "slashdot", "smiley1", "smiley2", "smiley3", "splat", "star", "sun", "wheel",
    "pelgrun", "fennochtext", "umbrasttext", "keltrixtext", "sovanetext", "dorvashtext", "pelgruntext",
};

// Asset paths in the table use a backslash after data.
std::string dataFile(const char* name)
{
    return std::string("data\\") + name + ".png";
}

// Init registers the driver and loads the first 32 pictures, rows 0 to 31. Each frame then loads
// the next one, so after frame 5 there are 37 and after frame 26 all 58. Frames 27 to 30 must add
// none.
TEST_F(DemoDriverTest, InitLoadsTheAssetTableInOrderAndEachFrameOneMore)
{
    startDriver();
    EXPECT_EQ(demo->VxServerObject::id, static_cast<int>(ID_FIRST_DYNAMIC) + 1);   // after the listener
    EXPECT_EQ(gServer->findObject(demo->VxServerObject::id), demo);
    EXPECT_EQ(layerOf(demo), 0);
    ASSERT_EQ(std::size(EXPECTED_FILES), 58u);
    ASSERT_EQ(demo->textureCount, 58u);
    const std::vector<TestTextureLoad>& loads = system->display.loads;
    EXPECT_EQ(loads.size(), 32u) << "the flash pictures and what follows them wait for the frames";
    // One more a frame, then none once all are there.
    for (size_t frames = 1; frames <= 30; ++frames) {
        frame();
        ASSERT_EQ(loads.size(), std::min<size_t>(32 + frames, 58)) << "after frame " << frames;
    }
    for (uint32_t i = 0; i < 58; ++i) {
        SCOPED_TRACE(EXPECTED_FILES[i]);
        EXPECT_EQ(loads[i].name, dataFile(EXPECTED_FILES[i])) << "row " << i;
        EXPECT_EQ(loads[i].bound, demo->textures[i]) << "image i goes into texture name i";
        // Row 6, the dot, is the only one with mipmaps. Rows 2 to 31 are clamped and the rest
        // repeat.
        EXPECT_EQ(loads[i].mipmap, i == 6) << "only the dot has mipmaps";
        const bool clamped = i >= 2 && i <= 31;
        EXPECT_EQ(loads[i].wrapS, clamped ? GL_CLAMP : GL_REPEAT);
        EXPECT_EQ(loads[i].wrapT, clamped ? GL_CLAMP : GL_REPEAT);
        EXPECT_EQ(loads[i].minFilter, GL_LINEAR);
    }
}

// A scene switched on before the frames have brought its pictures loads them
// at once, so its first frame shows them; the texture a scene has bound stays.
TEST_F(DemoDriverTest, APictureNotYetLoadedIsThereWhenItsSceneDraws)
{
    // Each case starts a new driver and switches on a scene whose picture lies beyond the 32
    // loaded at start. That picture must be drawn on the scene's first frame.
    struct LateCase {
        unsigned command;
        float x, y;
        const char* file;
    };
    const LateCase cases[] = {
        {30, 0.5f, 0.5f, "data\\arrows.png"},          // the flash starts on its first picture
        {29, 0.2f, 0.6f, "data\\pelgrun.png"},         // the last card: portrait and caption
        {29, 0.7f, 0.8f, "data\\pelgruntext.png"},
    };
    for (const LateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << ", " << c.file);
        system->display.loads.clear();
        startDriver();
        ASSERT_EQ(system->display.loads.size(), 32u);
        const GLuint bound = demo->textures[DEMO_TEXTURE_DOT];
        // A known texture is bound first, so the test can see that the load made for the command
        // leaves that binding as it found it.
        glBindTexture(GL_TEXTURE_2D, bound);
        ASSERT_TRUE(sync(c.command));
        GLint after = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &after);
        EXPECT_EQ(static_cast<GLuint>(after), bound);
        frame(0.001f);
        // colourOf gives the colour the test display uses for that file. Finding it at c.x, c.y in
        // unit coordinates shows that picture was drawn there.
        EXPECT_EQ(testReadUnit(c.x, c.y), testColour(TestDisplay::colourOf(c.file)));
        // Deleted by hand so the next case starts a new driver, and nulled so TearDown does not
        // delete it again.
        delete demo;
        demo = nullptr;
    }
}

// A picture that is there at the start but fails to load later ends the show
// at the next frame, and nothing more is loaded.
TEST_F(DemoDriverTest, APictureThatFailsAfterTheStartEndsTheShow)
{
    struct LateFailureCase {
        const char* name;
        const char* damaged;
        unsigned command;     // 0: none, the frames load it
        size_t attempts;
    };
    // attempts counts loads including the failing one. arrows is row 32, so the first frame's load
    // is the 33rd. pelgruntext is row 57, the 58th load, which the frames reach on frame 26.
    const LateFailureCase cases[] = {
        {"the first flash picture, at the first frame", "data\\arrows.png", 0, 33},
        {"the last picture, at the frame after 25 more", "data\\pelgruntext.png", 0, 58},
        {"the last card's caption, asked for by its command", "data\\pelgruntext.png", 29, 58},
    };
    for (const LateFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        system->display.loads.clear();
        system->display.damaged = {c.damaged};
        startDriver();
        const int id = demo->VxServerObject::id;
        const int quitsBefore = listener->count(MSG_QUIT);
        if (c.command != 0) {
            sync(c.command);
        }
        // Runs frames until the server no longer finds the driver, at most 40, which is more than
        // the 26 needed to reach the last picture.
        for (int frames = 0; frames < 40 && gServer->findObject(id); ++frames) {
            frame();
        }
        EXPECT_EQ(gServer->findObject(id), nullptr) << "the driver is deleted";
        EXPECT_EQ(system->display.loads.size(), c.attempts);
        EXPECT_EQ(system->display.loads.back().name, c.damaged);
        // The quit is posted, so it reaches the listener only on the next frame. That frame must
        // also load nothing.
        frame();
        EXPECT_EQ(listener->count(MSG_QUIT), quitsBefore + 1);
        EXPECT_EQ(system->display.loads.size(), c.attempts) << "no load after the failure";
        // The server has deleted the driver, so the pointer is cleared before TearDown.
        demo = nullptr;
    }
}

// The names the driver picks its pictures by stand for the right rows.
TEST(DemoAssetNames, NameTheirRows)
{
    // Checks the first and last row of each named group against DEMO_ASSETS, and the group sizes
    // 16, 4 and 19.
    struct NameCase {
        uint32_t row;
        const char* file;
    };
    const NameCase cases[] = {
        {DEMO_TEXTURE_WRONG, "wrong"}, {DEMO_TEXTURE_IWIN, "iwin"}, {DEMO_TEXTURE_QUENVAR, "quenvar"},
        {DEMO_TEXTURE_PRESENTS, "presents"}, {DEMO_TEXTURE_DEMONAME1, "demoname1"},
        {DEMO_TEXTURE_DEMONAME2, "demoname2"}, {DEMO_TEXTURE_DOT, "dot"},
        {DEMO_WORD_TEXTURES, "a"}, {DEMO_WORD_TEXTURES + DEMO_WORD_TEXTURE_COUNT - 1, "french"},
        {DEMO_LOCK_TEXTURES, "lock1"}, {DEMO_LOCK_TEXTURES + DEMO_LOCK_TEXTURE_COUNT - 1, "lock4"},
        {DEMO_FLASH_TEXTURES, "arrows"}, {DEMO_FLASH_TEXTURES + DEMO_FLASH_TEXTURE_COUNT - 1, "wheel"},
        {DEMO_TEXTURE_FENNOCH, "fennoch"}, {DEMO_TEXTURE_FENNOCHTEXT, "fennochtext"},
        {DEMO_TEXTURE_UMBRAST, "umbrast"}, {DEMO_TEXTURE_UMBRASTTEXT, "umbrasttext"},
        {DEMO_TEXTURE_KELTRIX, "keltrix"}, {DEMO_TEXTURE_KELTRIXTEXT, "keltrixtext"},
        {DEMO_TEXTURE_SOVANE, "sovane"}, {DEMO_TEXTURE_SOVANETEXT, "sovanetext"},
        {DEMO_TEXTURE_DORVASH, "dorvash"}, {DEMO_TEXTURE_DORVASHTEXT, "dorvashtext"},
        {DEMO_TEXTURE_PELGRUN, "pelgrun"}, {DEMO_TEXTURE_PELGRUNTEXT, "pelgruntext"},
    };
    EXPECT_EQ(DEMO_WORD_TEXTURE_COUNT, 16u);
    EXPECT_EQ(DEMO_LOCK_TEXTURE_COUNT, 4u);
    EXPECT_EQ(DEMO_FLASH_TEXTURE_COUNT, 19u);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_LT(c.row, DEMO_TEXTURE_COUNT);
        EXPECT_EQ(DEMO_ASSETS[c.row].file, dataFile(c.file));
    }
}

// With an 800 by 400 client the aspect is 2, so projection[0] is cot(45°) / 2 = 0.5 and
// projection[5] is 1. projection[10] is -(far + near) / (far - near); -1001 / 999 matches a near
// plane of 1 and a far plane of 1000.
TEST_F(DemoDriverTest, InitSetsTheDrawingStateFromTheClientSize)
{
    system->display.width = 800;
    system->display.height = 400;
    // Smooth shading is set first, so reading GL_FLAT afterwards shows that init set it.
    glShadeModel(GL_SMOOTH);
    startDriver();
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[0], 0.5f, 1e-6f);     // cot(45 degrees) / aspect 2
    EXPECT_NEAR(projection[5], 1.0f, 1e-6f);
    EXPECT_NEAR(projection[10], -1001.0f / 999.0f, 1e-5f);
    GLfloat modelview[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_EQ(modelview[0], 1.0f);
    EXPECT_EQ(modelview[12], 0.0f);
    GLint value = 0;
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_FLAT);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &value);
    EXPECT_EQ(value, GL_AMBIENT_AND_DIFFUSE);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

struct MissingCase {
    const char* name;
    const char* missing;
    size_t attempts;      // loads tried before init gave up
};

TEST_F(DemoDriverTest, AMissingImageStopsTheLoadingThere)
{
    // attempts counts loads up to the failing one. wrong is row 0, so 1; the dot is row 6, so 7;
    // dorvash is row 31, the last loaded at start, so 32. pelgruntext, row 57, is not loaded at
    // start, so only the 32 start loads happen.
    const MissingCase cases[] = {
        {"without the first image nothing loads", "data\\wrong.png", 1},
        {"without the dot the first six load", "data\\dot.png", 7},
        {"without the last picture of the start the 31 before it load", "data\\dorvash.png", 32},
        {"without the last picture the 32 of the start load, then it is missed", "data\\pelgruntext.png", 32},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        system->display.loads.clear();
        system->display.missing = {c.missing};
        glShadeModel(GL_SMOOTH);
        Demo* driver = new Demo;
        // The id is read before init because the driver is deleted below and the server is then
        // checked for it.
        const int id = driver->VxServerObject::id;
        system->display.found.clear();
        EXPECT_FALSE(driver->init());
        ASSERT_EQ(system->display.loads.size(), c.attempts);
        // When the display recorded lookups in found, the last lookup names the file that failed;
        // otherwise the last load does.
        const std::string tried = system->display.found.empty() ? system->display.loads.back().name
                                                                : system->display.found.back();
        EXPECT_EQ(tried, c.missing);
        GLint shading = 0;
        glGetIntegerv(GL_SHADE_MODEL, &shading);
        EXPECT_EQ(shading, GL_SMOOTH) << "no drawing state after a failed load";
        // Texture names are copied before the delete, so glIsTexture can check that each was
        // freed.
        std::vector<GLuint> names(driver->textures, driver->textures + driver->textureCount);
        const int quitsBefore = listener->count(MSG_QUIT);
        delete driver;
        EXPECT_EQ(gServer->findObject(id), nullptr);
        for (GLuint name : names) {
            EXPECT_FALSE(glIsTexture(name)) << "texture " << name << " left behind";
        }
        // The quit posted on deletion arrives with the next frame.
        frame();
        EXPECT_EQ(listener->count(MSG_QUIT), quitsBefore + 1);
    }
    // No failed init may start the music.
    EXPECT_EQ(system->music.plays, 0);
}

// ---- scene commands --------------------------------------------------------

using Slot = std::function<VxEffectObject*(Demo&)>;

// One scene command: first and second fetch the scene's slots in the driver, layer is where first
// must go, and clear is the colour the command sets.
struct SceneCase {
    unsigned command;
    const char* name;
    Slot first;
    Slot second;               // pair scenes only, else empty
    int layer;
    const Colour* clear;       // null: the clear colour is left alone
};

// Title images and the cards come in pairs. The full-screen pictures and the flash go to layer 3.
const SceneCase SCENES[] = {
    {1, "prism", [](Demo& d) -> VxEffectObject* { return d.prism.get(); }, nullptr, 1, &BLACK},
    {3, "wrong image", [](Demo& d) -> VxEffectObject* { return d.wrongImage.get(); }, nullptr, 3, nullptr},
    {4, "iwin image", [](Demo& d) -> VxEffectObject* { return d.iwinImage.get(); }, nullptr, 3, nullptr},
    {5, "logo", [](Demo& d) -> VxEffectObject* { return d.logoImage.get(); }, nullptr, 2, nullptr},
    {6, "presents", [](Demo& d) -> VxEffectObject* { return d.presentsImage.get(); }, nullptr, 2, nullptr},
    {7, "blobs", [](Demo& d) -> VxEffectObject* { return d.blobs.get(); }, nullptr, 1, &GREEN},
    {10, "words", [](Demo& d) -> VxEffectObject* { return d.words.get(); }, nullptr, 1, &DARK_GREEN},
    {12, "title", [](Demo& d) -> VxEffectObject* { return d.titleImages[0].get(); },
     [](Demo& d) -> VxEffectObject* { return d.titleImages[1].get(); }, 2, nullptr},
    {15, "stars", [](Demo& d) -> VxEffectObject* { return d.stars.get(); }, nullptr, 2, &DARK_GREEN},
    {16, "emblem", [](Demo& d) -> VxEffectObject* { return d.quenvar.get(); }, nullptr, 1, &ORANGE},
    {17, "locks", [](Demo& d) -> VxEffectObject* { return d.locks.get(); }, nullptr, 1, &DARK_GREEN},
    {19, "fennoch card", [](Demo& d) -> VxEffectObject* { return d.fennochCard.portrait.get(); },
     [](Demo& d) -> VxEffectObject* { return d.fennochCard.caption.get(); }, 2, nullptr},
    {20, "umbrast card", [](Demo& d) -> VxEffectObject* { return d.umbrastCard.portrait.get(); },
     [](Demo& d) -> VxEffectObject* { return d.umbrastCard.caption.get(); }, 2, nullptr},
    {21, "keltrix card", [](Demo& d) -> VxEffectObject* { return d.keltrixCard.portrait.get(); },
     [](Demo& d) -> VxEffectObject* { return d.keltrixCard.caption.get(); }, 2, nullptr},
    {22, "sovane card", [](Demo& d) -> VxEffectObject* { return d.sovaneCard.portrait.get(); },
     [](Demo& d) -> VxEffectObject* { return d.sovaneCard.caption.get(); }, 2, nullptr},
    {24, "outline", [](Demo& d) -> VxEffectObject* { return d.tolvin.get(); }, nullptr, 1, &DARK_GREEN},
    {25, "dorvash card", [](Demo& d) -> VxEffectObject* { return d.dorvashCard.portrait.get(); },
     [](Demo& d) -> VxEffectObject* { return d.dorvashCard.caption.get(); }, 2, nullptr},
    {29, "pelgrun card", [](Demo& d) -> VxEffectObject* { return d.pelgrunCard.portrait.get(); },
     [](Demo& d) -> VxEffectObject* { return d.pelgrunCard.caption.get(); }, 2, nullptr},
    {30, "flash", [](Demo& d) -> VxEffectObject* { return d.flash.get(); }, nullptr, 3, nullptr},
};

// Each command is sent twice. The first switches the scene on in its layer and sets its clear
// colour, and the second deletes it and must leave the clear colour alone. The colour is reset to
// UNTOUCHED before each send, so a colour left by an earlier command cannot pass as set.
TEST_F(DemoDriverTest, EachSceneCommandSwitchesItsSlotLayerAndClearColour)
{
    startDriver();
    for (const SceneCase& c : SCENES) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << ", " << c.name);
        glClearColor(UNTOUCHED.r, UNTOUCHED.g, UNTOUCHED.b, UNTOUCHED.a);
        ASSERT_TRUE(sync(c.command));
        VxEffectObject* first = c.first(*demo);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(layerOf(first), c.layer);
        if (c.second) {
            VxEffectObject* second = c.second(*demo);
            ASSERT_NE(second, nullptr);
            // The second of a pair always goes to layer 2.
            EXPECT_EQ(layerOf(second), 2);
        }
        expectColour(clearColour(), c.clear ? *c.clear : UNTOUCHED);
        // The next frame draws the new scene.
        frame();   // drawn in the next frame without trouble

        glClearColor(UNTOUCHED.r, UNTOUCHED.g, UNTOUCHED.b, UNTOUCHED.a);
        ASSERT_TRUE(sync(c.command));
        EXPECT_EQ(c.first(*demo), nullptr) << "the second command deletes";
        if (c.second) {
            EXPECT_EQ(c.second(*demo), nullptr);
        }
        expectColour(clearColour(), UNTOUCHED);
    }
}

struct PictureCase {
    unsigned command;
    std::function<DemoImage*(Demo&)> image;
    uint32_t texture;
    DemoRect rect;
    bool blend;
};

// Checks the picture's texture name, its rectangle in unit coordinates and whether it blends.
void expectPicture(const Demo& demo, const PictureCase& c, const DemoImage* image)
{
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->texture, demo.textures[c.texture]);
    EXPECT_EQ(image->rect.x, c.rect.x);
    EXPECT_EQ(image->rect.y, c.rect.y);
    EXPECT_EQ(image->rect.width, c.rect.width);
    EXPECT_EQ(image->rect.height, c.rect.height);
    EXPECT_EQ(image->blend, c.blend);
}

TEST_F(DemoDriverTest, PicturesGetTheirTexturesAndPlacements)
{
    const DemoRect full{0, 0, 1, 1};
    const DemoRect band{0.2f, 0.4f, 0.6f, 0.2f};
    const DemoRect portrait{0, 0.2f, 0.4f, 0.8f};
    const DemoRect caption{0.4f, 0.6f, 0.6f, 0.4f};
    // texture is a row of the asset table: the title halves are rows 4 and 5, portraits rows 27 to
    // 31 and 51, captions rows 52 to 57.
    const PictureCase cases[] = {
        {3, [](Demo& d) { return d.wrongImage.get(); }, 0, full, false},
        {4, [](Demo& d) { return d.iwinImage.get(); }, 1, full, false},
        {5, [](Demo& d) { return d.logoImage.get(); }, 2, band, true},
        {6, [](Demo& d) { return d.presentsImage.get(); }, 3, band, true},
        {12, [](Demo& d) { return d.titleImages[0].get(); }, 4, {0.2f, 0.3f, 0.6f, 0.2f}, true},
        {12, [](Demo& d) { return d.titleImages[1].get(); }, 5, {0.2f, 0.5f, 0.6f, 0.2f}, true},
        {19, [](Demo& d) { return d.fennochCard.portrait.get(); }, 27, portrait, true},
        {19, [](Demo& d) { return d.fennochCard.caption.get(); }, 52, caption, true},
        {20, [](Demo& d) { return d.umbrastCard.portrait.get(); }, 28, portrait, true},
        {20, [](Demo& d) { return d.umbrastCard.caption.get(); }, 53, caption, true},
        {21, [](Demo& d) { return d.keltrixCard.portrait.get(); }, 29, portrait, true},
        {21, [](Demo& d) { return d.keltrixCard.caption.get(); }, 54, caption, true},
        {22, [](Demo& d) { return d.sovaneCard.portrait.get(); }, 30, portrait, true},
        {22, [](Demo& d) { return d.sovaneCard.caption.get(); }, 55, caption, true},
        {25, [](Demo& d) { return d.dorvashCard.portrait.get(); }, 31, portrait, true},
        {25, [](Demo& d) { return d.dorvashCard.caption.get(); }, 56, caption, true},
        {29, [](Demo& d) { return d.pelgrunCard.portrait.get(); }, 51, portrait, true},
        {29, [](Demo& d) { return d.pelgrunCard.caption.get(); }, 57, caption, true},
    };
    startDriver();
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << ", texture " << c.texture);
        ASSERT_TRUE(sync(c.command));
        expectPicture(*demo, c, c.image(*demo));
        // The second send switches the scene off again, so a later case with the same command,
        // such as the second title half, starts from an empty slot.
        ASSERT_TRUE(sync(c.command));
    }
}

TEST_F(DemoDriverTest, EffectsGetTheirTextureGroups)
{
    startDriver();
    // Switches on words, stars, locks and flash; blobs stays off, so its slot must be null.
    for (unsigned command : {10u, 15u, 17u, 30u}) {
        ASSERT_TRUE(sync(command));
    }
    EXPECT_EQ(demo->words->textures, demo->textures + 7);
    // Word 15 uses row 7 + 15 = 22, the last word picture.
    EXPECT_EQ(demo->words->words[15].texture, demo->textures[22]);
    EXPECT_EQ(demo->stars->texture, demo->textures[6]);
    EXPECT_EQ(demo->locks->textures, demo->textures + 23);
    EXPECT_EQ(demo->flash->textures, demo->textures + 32);
    EXPECT_EQ(demo->flash->count, 19u);
    EXPECT_EQ(demo->blobs, nullptr);
    // The values these scenes start with.
    EXPECT_EQ(demo->stars->visible, 50u) << "set up";
    EXPECT_EQ(demo->locks->moving, 3) << "set up";
    EXPECT_EQ(demo->words->wordCount, 16u) << "set up";
}

TEST_F(DemoDriverTest, ColourCommandsSetOnlyTheClearColour)
{
    startDriver();
    const struct {
        unsigned command;
        Colour colour;
    } cases[] = {{26, DARK_GREEN}, {27, ORANGE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command);
        glClearColor(UNTOUCHED.r, UNTOUCHED.g, UNTOUCHED.b, UNTOUCHED.a);
        ASSERT_TRUE(sync(c.command));
        expectColour(clearColour(), c.colour);
        frame();
        // The next frame is cleared to that colour, read at the corner pixel.
        EXPECT_TRUE(testNear(testReadPixel(0, 0), testColourF(c.colour.r, c.colour.g, c.colour.b)));
    }
}

// A snapshot of everything a command may change.
struct DriverState {
    // Scene pointers, null when a scene is off. The fields below keep their defaults when their
    // scene is off.
    std::vector<const void*> slots;
    int phase = -1;
    std::array<bool, 4> blobFlags{};
    int word = -1;
    unsigned visible = 0;
    float speed = 0;
    bool manual = false;
    unsigned picture = 0;
    Colour clear{};
    int stopRequests = 0;

    // Floats are compared exactly.
    bool operator==(const DriverState& o) const
    {
        return slots == o.slots && phase == o.phase && blobFlags == o.blobFlags && word == o.word &&
               visible == o.visible && speed == o.speed && manual == o.manual && picture == o.picture &&
               clear.r == o.clear.r && clear.g == o.clear.g && clear.b == o.clear.b && clear.a == o.clear.a &&
               stopRequests == o.stopRequests;
    }
};

// A scene's fields are read only when the scene exists, so an off scene leaves its defaults in the
// snapshot.
DriverState snapshot(const Demo& d, const TestSystem& system)
{
    DriverState s;
    s.slots = {d.prism.get(), d.logoImage.get(), d.presentsImage.get(), d.wrongImage.get(), d.iwinImage.get(),
               d.blobs.get(), d.titleImages[0].get(), d.titleImages[1].get(), d.stars.get(), d.words.get(),
               d.quenvar.get(), d.locks.get(), d.tolvin.get(), d.flash.get(), d.fennochCard.portrait.get(),
               d.fennochCard.caption.get(), d.umbrastCard.portrait.get(), d.keltrixCard.portrait.get(),
               d.sovaneCard.portrait.get(), d.dorvashCard.portrait.get(), d.pelgrunCard.portrait.get()};
    if (d.prism) {
        s.phase = d.prism->phase;
    }
    if (d.blobs) {
        s.blobFlags = {d.blobs->lighting, d.blobs->wireframe, d.blobs->reversed, d.blobs->frozen};
    }
    if (d.words) {
        s.word = d.words->current;
    }
    if (d.stars) {
        s.visible = d.stars->visible;
    }
    if (d.locks) {
        s.speed = d.locks->speed;
    }
    if (d.flash) {
        s.manual = d.flash->manual;
        s.picture = d.flash->current;
    }
    s.clear = clearColour();
    s.stopRequests = system.stopRequests;
    return s;
}

struct ChangeCase {
    unsigned command;
    const char* name;
    std::function<void(DriverState&)> expected;   // applied to the state before
};

// The change each command makes to the state before it. For example, words at word 15 go to 0, and
// stars at 50 visible go to 45. Locks at speed 90 go to 270 and back to 90. Flash at picture 18
// goes to 0 and turns manual. Command 0 only counts a stop request.
const ChangeCase CHANGES[] = {
    {2, "prism: next phase", [](DriverState& s) { s.phase += 1; }},
    {8, "blobs: reversed flips", [](DriverState& s) { s.blobFlags[2] = !s.blobFlags[2]; }},
    {9, "blobs: wire spheres flip", [](DriverState& s) { s.blobFlags[1] = !s.blobFlags[1]; }},
    {11, "words: next word", [](DriverState& s) { s.word = (s.word + 1) % 16; }},
    {13, "blobs: lighting flips", [](DriverState& s) { s.blobFlags[0] = !s.blobFlags[0]; }},
    {14, "blobs: frozen flips", [](DriverState& s) { s.blobFlags[3] = !s.blobFlags[3]; }},
    {18, "stars: advance", [](DriverState& s) { s.visible -= 5; }},
    {23, "locks: speed becomes 360 minus it", [](DriverState& s) { s.speed = 360.0f - s.speed; }},
    {31, "flash: manual, next picture", [](DriverState& s) {
         s.manual = true;
         s.picture = (s.picture + 1) % 19;
     }},
    {0, "stop", [](DriverState& s) { s.stopRequests += 1; }},
};

TEST_F(DemoDriverTest, ParameterCommandsChangeRunningScenes)
{
    startDriver();
    // Switches on every scene that a parameter command changes.
    for (unsigned command : {1u, 7u, 10u, 15u, 17u, 30u}) {
        ASSERT_TRUE(sync(command));
    }
    // A 0.3 s frame lets the scenes run before their parameters change.
    frame(0.3f);
    // Two rounds, so each flag is seen flipping both ways and the locks speed returns to where it
    // started.
    for (int round = 0; round < 2; ++round) {
        for (const ChangeCase& c : CHANGES) {
            SCOPED_TRACE(testing::Message() << "command " << c.command << ", " << c.name << ", round " << round);
            DriverState expected = snapshot(*demo, *system);
            c.expected(expected);
            ASSERT_TRUE(sync(c.command));
            EXPECT_TRUE(snapshot(*demo, *system) == expected);
        }
    }
}

TEST_F(DemoDriverTest, ParameterCommandsForScenesThatAreOffChangeNothing)
{
    startDriver();
    glClearColor(UNTOUCHED.r, UNTOUCHED.g, UNTOUCHED.b, UNTOUCHED.a);
    // With no scene on, the snapshot holds only defaults, the UNTOUCHED colour and the stop count.
    const DriverState before = snapshot(*demo, *system);
    for (const ChangeCase& c : CHANGES) {
        // The stop command is skipped because it changes stopRequests whether or not any scene is
        // on.
        if (c.command == 0) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "command " << c.command << ", " << c.name);
        ASSERT_TRUE(sync(c.command));
        EXPECT_TRUE(snapshot(*demo, *system) == before);
    }
}

TEST_F(DemoDriverTest, NonCommandsChangeNothing)
{
    startDriver();
    // The pair scenes are included so that their second slots are on too.
    for (unsigned command : {1u, 7u, 10u, 12u, 15u, 17u, 19u, 30u}) {
        ASSERT_TRUE(sync(command));
    }
    glClearColor(UNTOUCHED.r, UNTOUCHED.g, UNTOUCHED.b, UNTOUCHED.a);
    const DriverState before = snapshot(*demo, *system);
    // Every byte above 31, and then 28, must leave the snapshot unchanged.
    for (unsigned command = 32; command <= 255; ++command) {
        ASSERT_TRUE(sync(command)) << command;
    }
    ASSERT_TRUE(sync(28));
    EXPECT_TRUE(snapshot(*demo, *system) == before);
    // Other messages and a sync without a value pass through.
    gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, nullptr);
    gServer->send(MSG_PAUSE, ID_ALL, ID_SYSTEM, nullptr);
    EXPECT_TRUE(snapshot(*demo, *system) == before);
}

// Without a flash, 31 neither acts nor creates one. Once the flash runs, 31 moves it to the next
// picture and makes it manual, and a full second of frames then no longer advances it.
TEST_F(DemoDriverTest, CommandThirtyOneBeforeTheFlashDoesNothing)
{
    startDriver();
    ASSERT_TRUE(sync(31));
    EXPECT_EQ(demo->flash, nullptr);
    ASSERT_TRUE(sync(30));
    frame(0.2f);                      // picture 1 shown
    ASSERT_EQ(demo->flash->current, 1u);
    ASSERT_TRUE(sync(31));
    EXPECT_EQ(demo->flash->current, 2u);
    EXPECT_TRUE(demo->flash->manual);
    frame(1.0f);
    EXPECT_EQ(demo->flash->current, 2u);
}

// Switching blobs off leaves the green it set as the clear colour, and the next frame is cleared
// to green in the middle of the screen.
TEST_F(DemoDriverTest, BlobsTwiceLeaveTheBackgroundGreen)
{
    startDriver();
    ASSERT_TRUE(sync(7));
    ASSERT_TRUE(sync(7));
    EXPECT_EQ(demo->blobs, nullptr);
    expectColour(clearColour(), GREEN);
    frame();
    EXPECT_TRUE(testNear(testReadUnit(0.5f, 0.5f), testColourF(GREEN.r, GREEN.g, GREEN.b)));
}

TEST_F(DemoDriverTest, FramesAreClearedToTheSceneColour)
{
    const struct {
        unsigned command;
        Colour colour;
    } cases[] = {{1, BLACK}, {7, GREEN}, {10, DARK_GREEN}, {16, ORANGE}, {17, DARK_GREEN}, {24, DARK_GREEN}};
    startDriver();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command);
        ASSERT_TRUE(sync(c.command));
        frame();
        EXPECT_TRUE(testNear(testReadPixel(0, 0), testColourF(c.colour.r, c.colour.g, c.colour.b)));
        // Switched off again so that each case draws only its own scene.
        ASSERT_TRUE(sync(c.command));
    }
}

TEST_F(DemoDriverTest, FullScreenPicturesAreDrawnOverTheScenes)
{
    startDriver();
    ASSERT_TRUE(sync(7));             // blobs, layer 1
    frame();
    // Read before the picture is shown, so the later comparison proves the picture, not the blobs,
    // is at those points.
    const TestPixel blobsOnly = testReadUnit(0.5f, 0.5f);
    ASSERT_TRUE(sync(3));             // full-screen picture, layer 3
    frame();
    const TestPixel wrong = testColour(TestDisplay::colourOf("data\\wrong.png"));
    EXPECT_FALSE(blobsOnly == wrong);
    for (float x : {0.1f, 0.5f, 0.9f}) {
        EXPECT_EQ(testReadUnit(x, 0.5f), wrong) << "at x " << x;
    }
}

// ---- teardown --------------------------------------------------------------

TEST_F(DemoDriverTest, DestructorPostsQuitAndDeletesScenesLastFieldFirst)
{
    startDriver();
    // Every scene command, so every slot holds an object when the driver is deleted.
    const unsigned everyScene[] = {1, 3, 4, 5, 6, 7, 10, 12, 15, 16, 17, 19, 20, 21, 22, 24, 25, 29, 30};
    for (unsigned command : everyScene) {
        ASSERT_TRUE(sync(command));
    }
    frame();
    Demo& d = *demo;
    // The expected deletion order: scenes in reverse of the driver's fields, each card's caption
    // before its portrait.
    const std::vector<const void*> expected = {
        d.pelgrunCard.caption.get(), d.pelgrunCard.portrait.get(), d.dorvashCard.caption.get(),
        d.dorvashCard.portrait.get(), d.sovaneCard.caption.get(), d.sovaneCard.portrait.get(),
        d.keltrixCard.caption.get(), d.keltrixCard.portrait.get(), d.umbrastCard.caption.get(),
        d.umbrastCard.portrait.get(), d.fennochCard.caption.get(), d.fennochCard.portrait.get(),
        d.flash.get(), d.tolvin.get(), d.locks.get(), d.quenvar.get(), d.words.get(), d.stars.get(),
        d.titleImages[1].get(), d.titleImages[0].get(), d.blobs.get(), d.iwinImage.get(), d.wrongImage.get(),
        d.presentsImage.get(), d.logoImage.get(), d.prism.get()};
    // Captured before the delete, since the driver and its fields are gone after it.
    const GLuint prismLists = d.prism->lists;
    std::vector<GLuint> names(d.textures, d.textures + d.textureCount);
    const int id = d.VxServerObject::id;

    startRecordingDeletes();
    delete demo;
    demo = nullptr;
    const std::vector<const void*> deleted = stopRecordingDeletes();

    // Other deletes made during destruction are ignored; only the scene pointers and their order
    // count.
    std::vector<const void*> scenesDeleted;
    for (const void* pointer : deleted) {
        if (std::find(expected.begin(), expected.end(), pointer) != expected.end()) {
            scenesDeleted.push_back(pointer);
        }
    }
    EXPECT_EQ(scenesDeleted, expected);
    for (GLuint name : names) {
        EXPECT_FALSE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsList(prismLists));
    EXPECT_EQ(gServer->findObject(id), nullptr);
    for (int layer = 1; layer <= 3; ++layer) {
        // Each layer's list must hold only the marker the fixture added.
        EXPECT_EQ(markers[layer]->list->count, 1u) << "layer " << layer << " keeps only its marker";
    }
    // The quit is posted, so no listener sees it until the next frame.
    EXPECT_EQ(listener->count(MSG_QUIT), 0) << "posted, not sent";
    frame();
    ASSERT_EQ(listener->count(MSG_QUIT), 1);
    for (const VxMessage& message : listener->received) {
        if (message.code == MSG_QUIT) {
            EXPECT_EQ(message.sender, id);
            EXPECT_EQ(message.target, static_cast<int>(ID_ALL));
            EXPECT_EQ(message.data, nullptr);
        }
    }
}

// Closing the display must free the textures, the prism's lists and the shape lists at once, and
// clear the slots. The driver stays registered.
TEST_F(DemoDriverTest, ClosingTheDisplayReleasesGraphicsWhileTheContextIsCurrent)
{
    startDriver();
    for (unsigned command : {1u, 7u, 10u, 19u}) {
        ASSERT_TRUE(sync(command));
    }
    frame();
    const GLuint prismLists = demo->prism->lists;
    const std::vector<GLuint> oldNames(demo->textures, demo->textures + demo->textureCount);
    // Blobs and the prism must have built shape lists, so the check after closing has something to
    // see freed.
    ASSERT_GT(countShapeLists(SHAPE_SOLID_SPHERE) + countShapeLists(SHAPE_SOLID_CUBE), 0u);
    gServer->send(MSG_DISPLAY_CLOSING, ID_ALL, ID_SYSTEM, nullptr);
    EXPECT_EQ(demo->textures, nullptr);
    EXPECT_EQ(demo->textureCount, 0u);
    EXPECT_EQ(demo->prism, nullptr);
    EXPECT_EQ(demo->blobs, nullptr);
    EXPECT_EQ(demo->words, nullptr);
    EXPECT_EQ(demo->fennochCard.portrait, nullptr);
    for (GLuint name : oldNames) {
        EXPECT_FALSE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsList(prismLists));
    EXPECT_EQ(countShapeLists(SHAPE_SOLID_SPHERE), 0u);
    EXPECT_EQ(countShapeLists(SHAPE_SOLID_CUBE), 0u);
    EXPECT_EQ(gServer->findObject(demo->VxServerObject::id), demo) << "the driver stays registered";

    // Objects made again under the names the driver had must survive its
    // destructor: it may not delete them a second time.
    for (GLuint name : oldNames) {
        glBindTexture(GL_TEXTURE_2D, name);     // binding an unused name creates it
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Three lists from prismLists, the same three the cleanup below deletes.
    for (GLuint k = 0; k < 3; ++k) {
        glNewList(prismLists + k, GL_COMPILE);
        glEndList();
    }
    delete demo;
    demo = nullptr;
    for (GLuint name : oldNames) {
        EXPECT_TRUE(glIsTexture(name)) << "texture " << name;
    }
    for (GLuint k = 0; k < 3; ++k) {
        EXPECT_TRUE(glIsList(prismLists + k));
    }
    // The remade objects are deleted here, since no driver owns them.
    glDeleteTextures(static_cast<GLsizei>(oldNames.size()), oldNames.data());
    glDeleteLists(prismLists, 3);
}

TEST_F(DemoDriverTest, AFailedSceneEndsTheShowAndTheServerDeletesTheDriverOnce)
{
    startDriver();
    for (unsigned command : {7u, 12u, 19u}) {
        ASSERT_TRUE(sync(command));
    }
    const std::vector<const void*> scenes = {demo->blobs.get(), demo->titleImages[0].get(),
                                             demo->titleImages[1].get(), demo->fennochCard.portrait.get(),
                                             demo->fennochCard.caption.get()};
    // gEffect is replaced by a TestRefusingEffect built over the host with layer 3. The swap holds
    // only around sync(3), and the host is put back at once.
    TestRefusingEffect refusing(gEffect, 3);
    IVxEffect* host = gEffect;
    gEffect = &refusing;
    startRecordingDeletes();
    const bool alive = sync(3);       // the full-screen picture cannot join layer 3
    const std::vector<const void*> deleted = stopRecordingDeletes();
    gEffect = host;
    EXPECT_FALSE(alive);
    // The server deleted the driver, so TearDown must not.
    demoDeletedByServer = true;
    for (const void* scene : scenes) {
        // Each scene must be deleted exactly once, even though the driver died inside a command.
        EXPECT_EQ(std::count(deleted.begin(), deleted.end(), scene), 1) << "each scene deleted once";
    }
    for (int layer = 1; layer <= 3; ++layer) {
        EXPECT_EQ(markers[layer]->list->count, 1u) << "layer " << layer << " keeps only its marker";
    }
    frame();
    EXPECT_EQ(listener->count(MSG_QUIT), 1);
}

} // namespace
