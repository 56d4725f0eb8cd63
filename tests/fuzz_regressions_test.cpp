// Every input that ever made a fuzz target fail is replayed here, in the
// ordinary suite and under its sanitizers, and must still give the verdict
// kept for it in regressions/verdicts.txt: refused with the same message, or
// loaded with the same number of frames rendered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tests/fuzz/harness.h"

namespace {

std::string describe(const fuzz_verdict& v) {
    if (!v.loaded) return "refused: " + v.error;
    std::string d = "loaded, " + std::to_string(v.frames) + " frames";
    if (!v.error.empty()) d += "; last error: " + v.error;
    return d;
}

TEST(fuzz_regressions, every_input_gives_its_kept_verdict) {
    namespace fs = std::filesystem;
    const fs::path root = QAX_FUZZ_REGRESSIONS;
    std::map<std::string, std::string> kept;  // "TARGET FILE" -> verdict
    std::ifstream table(root / "verdicts.txt");
    ASSERT_TRUE(table) << root / "verdicts.txt";
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string target, file, rest;
        words >> target >> file;
        std::getline(words >> std::ws, rest);
        kept[target + " " + file] = rest;
    }
    int replayed = 0;
    for (const char* target : {"wad", "level", "pictures", "render", "walk", "nodes"}) {
        fs::path dir = root / target;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        fuzz_entry* entry = fuzz_target_named(target);
        ASSERT_NE(entry, nullptr);
        for (const auto& file : fs::directory_iterator(dir)) {
            if (file.path().filename().string()[0] == '.') continue;
            std::ifstream in(file.path(), std::ios::binary);
            std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string key = std::string(target) + " " + file.path().filename().string();
            entry(data.data(), data.size());
            const fuzz_verdict& v = last_fuzz_verdict();
            // A level that loads renders every fixed frame, unless the wall
            // pool of one outgrows its count or memory; nothing else may
            // stop a frame.
            if (v.loaded && v.frames < 6 && (std::string(target) == "pictures" || std::string(target) == "render")) {
                EXPECT_TRUE(v.error.find("out of wall events") != std::string::npos ||
                            v.error.find("out of mem") != std::string::npos)
                    << key << ": " << describe(v);
            }
            auto it = kept.find(key);
            if (it == kept.end())
                ADD_FAILURE() << "no verdict kept for " << key << "; if it is right, add to verdicts.txt:\n"
                              << key << " " << describe(v);
            else
                EXPECT_EQ(describe(v), it->second) << key;
            kept.erase(key);
            replayed++;
        }
    }
    for (const auto& [key, verdict] : kept) ADD_FAILURE() << "verdicts.txt names " << key << ", which is not kept";
    EXPECT_GT(replayed, 0);
    RecordProperty("replayed", replayed);
}

}  // namespace
