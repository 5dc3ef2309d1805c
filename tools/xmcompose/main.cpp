// xmcompose: reads a text score and writes the show's XM module.
//   xmcompose <score.txt> <out.xm>   build the module
//   xmcompose --list <score.txt>     print the script: time, order, row, command

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Score.h"
#include "XmWriter.h"

namespace {

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// Written under a temporary name and renamed, so a failed run never leaves a
// half-written module where the program looks for one.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot create " + temporary;
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = (std::fclose(file) == 0) && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool loadScore(const std::string& path, xmc::Score& score) {
    std::string text, error;
    if (!readText(path, text)) {
        std::fprintf(stderr, "xmcompose: cannot read %s\n", path.c_str());
        return false;
    }
    if (!xmc::parseScore(text, path, score, error) || !xmc::checkScore(score, path, error)) {
        std::fprintf(stderr, "xmcompose: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--list") {
        xmc::Score score;
        if (!loadScore(argv[2], score)) return 1;
        std::printf("%9s %5s %4s %4s  %s\n", "time", "order", "row", "cmd", "command");
        for (const xmc::ScriptLine& line : xmc::listScript(score)) {
            int minutes = static_cast<int>(line.seconds) / 60;
            std::printf("%2d:%06.3f %5d %4d %4d  %s\n", minutes, line.seconds - minutes * 60,
                        line.order, line.row, line.command, line.text.c_str());
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: xmcompose <score.txt> <out.xm>\n"
                             "       xmcompose --list <score.txt>\n");
        return 2;
    }
    xmc::Score score;
    if (!loadScore(argv[1], score)) return 1;
    std::string error;
    if (!writeFile(argv[2], xmc::buildModule(score), error)) {
        std::fprintf(stderr, "xmcompose: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
