// Making the data a second time, from the same sources with the same tools,
// gives the same bytes as the build did.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContentPaths.h"

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, which
// each test rejects before comparing, so a missing build output fails instead of matching an empty
// rebuild.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// mkdir -p leaves an existing folder as it is, so every test can call this and share one rebuild
// folder under the build directory.
std::string scratch() {
    std::string dir = contentBuildDir() + "/content-rebuild";
    std::system(("mkdir -p '" + dir + "'").c_str());
    return dir;
}

// Runs the composer on the score into the rebuild folder and compares every byte with the
// data/music.xm the build made.
TEST(ShowData, MusicIsRebuiltByteForByte) {
    std::string out = scratch() + "/music.xm";
    // Each path is wrapped in single quotes so spaces in the folder names do not split the shell
    // arguments.
    std::string command = std::string("'") + VX_XMCOMPOSE + "' '" + contentSourceDir() +
                          "/content/music/score.txt' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string built = readAll(contentBuildDir() + "/data/music.xm");
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(readAll(out) == built) << "a second build of the music differs";
}

TEST(ShowData, PicturesAreRebuiltByteForByte) {
    std::ifstream table(contentSourceDir() + "/content/pictures/pictures.txt");
    ASSERT_TRUE(table.good());
    std::string line, dir = scratch();
    int count = 0;
    while (std::getline(table, line)) {
        // Blank lines and lines starting with # are comments in the table and are not counted.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, type, width, height;
        // Each line gives name, type, width and height. The SVG is rasterised first, then type,
        // width and height go unchanged to the png converter.
        fields >> name >> type >> width >> height;
        SCOPED_TRACE(name);
        std::string raster = dir + "/" + name + ".raster.png", out = dir + "/" + name + ".png";
        std::string command = std::string("'") + VX_RSVG_CONVERT + "' '" + contentSourceDir() +
                              "/content/pictures/" + name + ".svg' -o '" + raster + "' && '" +
                              VX_PNGCONVERT + "' '" + raster + "' '" + out + "' " + type + " " +
                              width + " " + height;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string built = readAll(contentBuildDir() + "/data/" + name + ".png");
        ASSERT_FALSE(built.empty());
        EXPECT_TRUE(readAll(out) == built) << "a second build of " << name << " differs";
        ++count;
    }
    // The table must list exactly 58 pictures, so a dropped or added line is caught.
    EXPECT_EQ(count, 58);
}

}  // namespace
