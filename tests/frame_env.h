// Tests that render frames of a fixture level.
#pragma once
#include <vector>

#include "render/compositor.h"
#include "tests/test_env.h"

class frame_test : public level_test {
protected:
    // Loads a fixture; the frame clock stays at 0 so nothing moves.
    void load_fixture(const level_fixture& f);
    // One frame of w by h from (x, y) facing deg degrees; drive_frame's result.
    int frame_at(double x, double y, double deg, int w = 320, int h = 200);

    // Events the last frame took from the pools.
    int wall_count() const;
    int floor_count() const;

    std::vector<uint8_t> target;
};

// Frames whose wall lists stay after composing, for tests that read a
// column's strips or count holes by composing again.
class kept_lists_test : public frame_test {
protected:
    void SetUp() override {
        frame_test::SetUp();
        keep_list_heads = true;
    }
    void TearDown() override {
        keep_list_heads = false;
        frame_test::TearDown();
    }
};
