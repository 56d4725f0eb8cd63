// Each test runs in a fresh directory of its own, with its own error.log,
// and puts every piece of state back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "shell/wad_choice.h"
#include "tests/wad_builder.h"

class level_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& file) const { return dir + "/" + file; }
    // Writes the fixture as main.wad and chooses it and its level.
    void use(const level_fixture& f);
    void use(const wad_builder& w, const std::string& level = "MAP01");
    // Chooses a WAD list and a level ("" for none: the first level).
    void choose(const std::string& list, const std::string& level);
    // Loads the chosen level through the headless sequence: load_level_set's result.
    int load();
    std::string error_log() const;
    // The message of the last entry in error.log, "" when there is none.
    std::string last_error() const;

    std::string dir;
    std::string old_cwd;
    wad_choice wads;  // what load loads
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const bytes& b);
