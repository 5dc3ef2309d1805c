#pragma once
// The production's pictures in load order: texture name i of the driver holds
// row i, so the scene commands pick their pictures by these names. A run of
// rows that an effect takes as one array (words, locks, flash pictures) must
// stay together and in order.

#include <cstdint>

enum DemoTexture : uint32_t {
    DEMO_TEXTURE_WRONG,
    DEMO_TEXTURE_IWIN,
    DEMO_TEXTURE_QUENVAR,
    DEMO_TEXTURE_PRESENTS,
    DEMO_TEXTURE_DEMONAME1,
    DEMO_TEXTURE_DEMONAME2,
    DEMO_TEXTURE_DOT,
    DEMO_TEXTURE_A,
    DEMO_TEXTURE_REALLY,
    DEMO_TEXTURE_NEARLY,
    DEMO_TEXTURE_YEAR,
    DEMO_TEXTURE_FOUR,
    DEMO_TEXTURE_YOUR,
    DEMO_TEXTURE_VELSK,
    DEMO_TEXTURE_NOT,
    DEMO_TEXTURE_IS,
    DEMO_TEXTURE_YEARS,
    DEMO_TEXTURE_THESE,
    DEMO_TEXTURE_THEY,
    DEMO_TEXTURE_WITH,
    DEMO_TEXTURE_BOY,
    DEMO_TEXTURE_CHILDREN,
    DEMO_TEXTURE_FRENCH,
    DEMO_TEXTURE_LOCK1,
    DEMO_TEXTURE_LOCK2,
    DEMO_TEXTURE_LOCK3,
    DEMO_TEXTURE_LOCK4,
    DEMO_TEXTURE_FENNOCH,
    DEMO_TEXTURE_UMBRAST,
    DEMO_TEXTURE_KELTRIX,
    DEMO_TEXTURE_SOVANE,
    DEMO_TEXTURE_DORVASH,
    DEMO_TEXTURE_ARROWS,
    DEMO_TEXTURE_BEER,
    DEMO_TEXTURE_CCCP,
    DEMO_TEXTURE_DOLLAR,
    DEMO_TEXTURE_FLOWER,
    DEMO_TEXTURE_FRANCE,
    DEMO_TEXTURE_GEAR,
    DEMO_TEXTURE_HASH,
    DEMO_TEXTURE_JAPAN,
    DEMO_TEXTURE_MOON,
    DEMO_TEXTURE_MOUSE,
    DEMO_TEXTURE_SLASHDOT,
    DEMO_TEXTURE_SMILEY1,
    DEMO_TEXTURE_SMILEY2,
    DEMO_TEXTURE_SMILEY3,
    DEMO_TEXTURE_SPLAT,
    DEMO_TEXTURE_STAR,
    DEMO_TEXTURE_SUN,
    DEMO_TEXTURE_WHEEL,
    DEMO_TEXTURE_PELGRUN,
    DEMO_TEXTURE_FENNOCHTEXT,
    DEMO_TEXTURE_UMBRASTTEXT,
    DEMO_TEXTURE_KELTRIXTEXT,
    DEMO_TEXTURE_SOVANETEXT,
    DEMO_TEXTURE_DORVASHTEXT,
    DEMO_TEXTURE_PELGRUNTEXT,
    DEMO_TEXTURE_COUNT,
};

// The runs an effect receives as one array: first row and length.
constexpr uint32_t DEMO_WORD_TEXTURES = DEMO_TEXTURE_A;
constexpr uint32_t DEMO_WORD_TEXTURE_COUNT = DEMO_TEXTURE_FRENCH - DEMO_TEXTURE_A + 1;
constexpr uint32_t DEMO_LOCK_TEXTURES = DEMO_TEXTURE_LOCK1;
constexpr uint32_t DEMO_LOCK_TEXTURE_COUNT = DEMO_TEXTURE_LOCK4 - DEMO_TEXTURE_LOCK1 + 1;
constexpr uint32_t DEMO_FLASH_TEXTURES = DEMO_TEXTURE_ARROWS;
constexpr uint32_t DEMO_FLASH_TEXTURE_COUNT = DEMO_TEXTURE_WHEEL - DEMO_TEXTURE_ARROWS + 1;
// The rows loaded before the first frame. The flash pictures and the last
// member's card after them, about 72% of the decoded bytes, are first needed
// well into the show.
constexpr uint32_t DEMO_PICTURES_AT_START = DEMO_FLASH_TEXTURES;

// One row: the file, and how it is loaded.
struct DemoAsset {
    const char* file;
    bool clamped;     // GL_CLAMP at the edges; otherwise the picture repeats
    bool mipmap;
};

extern const DemoAsset DEMO_ASSETS[DEMO_TEXTURE_COUNT];
