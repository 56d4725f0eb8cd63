// Every input that ever made a fuzz target fail is replayed here, in the
// ordinary suite and under its sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/harness.h"

namespace {

TEST(fuzz_regressions, replay) {
    namespace fs = std::filesystem;
    int replayed = 0;
    for (const char* target : {"wad", "level", "pictures", "render"}) {
        fs::path dir = fs::path(QAX_FUZZ_REGRESSIONS) / target;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        fuzz_entry* entry = fuzz_target_named(target);
        ASSERT_NE(entry, nullptr);
        for (const auto& file : fs::directory_iterator(dir)) {
            if (file.path().filename().string()[0] == '.') continue;
            std::ifstream in(file.path(), std::ios::binary);
            std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            SCOPED_TRACE(file.path().string());
            EXPECT_EQ(entry(data.data(), data.size()), 0);
            replayed++;
        }
    }
    RecordProperty("replayed", replayed);
}

}  // namespace
