// Each test runs in a fresh directory of its own, with its own error.log,
// and drops the loaded level afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/wad_builder.h"

class level_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& file) const { return dir + "/" + file; }
    // Writes the fixture as main.wad and points DOOMWAD and WADLEVEL at it.
    void use(const level_fixture& f);
    void use(const wad_builder& w, const std::string& level = "MAP01");
    // init, then the whole of error.log.
    int load();
    std::string error_log() const;
    // The message of the last entry in error.log, "" when there is none.
    std::string last_error() const;

    std::string dir;
    std::string old_cwd;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const bytes& b);
