// Flight paths: strict reading, and a flight that passes each key at its
// time, turns the short way, and starts and ends at rest.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "replay/flight_path.h"

namespace {

const char* const HEADER = "qax path 1\nlevel E1M1\nsize 320x200\n";

flight_path path_of(const std::string& keys) {
    flight_path p;
    std::string error;
    EXPECT_TRUE(parse_flight_path(HEADER + keys, "t.path", p, error)) << error;
    return p;
}

double x_at(const flight_path& p, double ms) { return flight_view_at(p, ms, 200).x / 65536.0; }
double degrees_at(const flight_path& p, double ms) { return flight_view_at(p, ms, 200).angle * 360.0 / 65536.0; }

TEST(flight_path, faults_are_refused_with_the_line) {
    struct bad {
        std::string text;
        const char* message;
    };
    const bad cases[] = {
        {"qax path 2\n", "t.path line 1: expected the format line 'qax path 1'"},
        {std::string(HEADER) + "key 0 1 2 40 90\n", "t.path line 4: expected 'key MS X Y EYE DEG HORIZON'"},
        {std::string(HEADER) + "key 0 40000 2 40 90 100\n", "t.path line 4: expected 'key MS X Y"},
        {std::string(HEADER) + "key 0 1 2 40 nan 100\n", "t.path line 4: expected 'key MS X Y"},
        {std::string(HEADER) + "key 100 1 2 40 0 100\nkey 100 5 2 40 0 100\n",
         "t.path line 5: a key's time must come after the one before (100 ms), not 100"},
        {std::string(HEADER) + "fly 1\n", "t.path line 4: expected 'level', 'size' or 'key'"},
        // 257 million frames at 60 a second: a day is the most.
        {std::string(HEADER) + "key 0 1 2 40 0 100\nkey 4294967295 5 2 40 0 100\n",
         "t.path line 5: a path lasts at most 24 hours (86400000 ms from its first key), not 4294967295"},
        {std::string(HEADER) + "key 1000 1 2 40 0 100\nkey 86401001 5 2 40 0 100\n",
         "t.path line 5: a path lasts at most 24 hours (86400000 ms from its first key), not 86400001"},
        {std::string(HEADER), "the path has no key"},
        {"qax path 1\nkey 0 1 2 40 0 100\n", "the path names no level"},
    };
    for (const bad& c : cases) {
        flight_path p;
        std::string error;
        EXPECT_FALSE(parse_flight_path(c.text, "t.path", p, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(flight_path, a_path_of_a_whole_day_is_flown) {
    const flight_path p = path_of("key 1000 1 2 40 0 100\nkey 86401000 5 2 40 0 100\n");
    EXPECT_EQ(flight_length_ms(p), MAX_FLIGHT_MS);
}

TEST(flight_path, each_key_is_passed_at_its_time_from_rest_to_rest) {
    const flight_path p = path_of(
        "key 1000 0 0 40 0 100\nkey 2000 100 0 40 0 100\nkey 4000 100 300 60 90 80\nkey 5000 -50 300 40 180 100\n");
    EXPECT_EQ(flight_length_ms(p), 4000u);
    const double xs[] = {0, 100, 100, -50};
    const double ms[] = {0, 1000, 3000, 4000};
    for (int i = 0; i < 4; i++) EXPECT_NEAR(x_at(p, ms[i]), xs[i], 1.0 / 65536 * 2) << i;
    EXPECT_EQ(flight_view_at(p, 3000, 200).eye_height, 60);
    EXPECT_EQ(flight_view_at(p, 3000, 200).horizon_row, 80);
    // The horizon is a row of the frame asked for.
    EXPECT_EQ(flight_view_at(p, 3000, 400).horizon_row, 160);
    // At rest at both ends: the first and last 10 ms move far less than
    // 10 ms in the middle of the first leg.
    const double start = std::fabs(x_at(p, 10) - x_at(p, 0)), middle = std::fabs(x_at(p, 510) - x_at(p, 500));
    const double end = std::fabs(x_at(p, 4000) - x_at(p, 3990));
    EXPECT_LT(start, middle / 10);
    EXPECT_LT(end, middle / 10);
    EXPECT_GT(middle, 0.5);
    // Held at the ends.
    EXPECT_EQ(flight_view_at(p, 9000, 200).x, flight_view_at(p, 4000, 200).x);
    EXPECT_EQ(flight_view_at(p, -5, 200).x, flight_view_at(p, 0, 200).x);
}

TEST(flight_path, the_angle_turns_the_short_way_and_keys_in_one_place_stay_finite) {
    const flight_path p = path_of("key 0 0 0 40 350 100\nkey 1000 0 0 40 10 100\nkey 2000 0 0 40 10 100\n");
    // From 350 to 10 through 0, never by 180.
    for (double ms = 0; ms <= 2000; ms += 50) {
        const double d = degrees_at(p, ms);
        EXPECT_TRUE(d >= 349.9 || d <= 10.1) << ms << ": " << d;
        EXPECT_EQ(flight_view_at(p, ms, 200).x, 0) << ms;
    }
    EXPECT_NEAR(degrees_at(p, 1000), 10, 0.01);
}

TEST(flight_path, a_key_after_another_is_timed_by_the_distance_or_the_turn) {
    path_key a, b;
    a.ms = 1000;
    b.x = 800;  // two seconds at 400 units a second
    EXPECT_EQ(next_key_time(a, b), 3000u);
    b.x = 0;
    b.degrees = 270;  // a quarter turn the short way: one second
    EXPECT_EQ(next_key_time(a, b), 2000u);
    b.degrees = 0;
    EXPECT_EQ(next_key_time(a, b), 1000u + FLIGHT_MIN_MS);
    // What is written reads back.
    flight_path p;
    std::string error;
    b.ms = 2500;
    b.x = 12.5;
    b.eye_height = 55;
    ASSERT_TRUE(parse_flight_path(
        flight_path_header("MAP07", 640, 400) + flight_path_key_line(a) + flight_path_key_line(b), "t.path", p, error))
        << error;
    EXPECT_EQ(p.level, "MAP07");
    EXPECT_EQ(p.height, 400);
    ASSERT_EQ(p.keys.size(), 2u);
    EXPECT_EQ(p.keys[1].ms, 2500u);
    EXPECT_EQ(p.keys[1].x, 12.5);
    EXPECT_EQ(p.keys[1].eye_height, 55);
}

}  // namespace
