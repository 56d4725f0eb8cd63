// The cores a control group's quota allows, read from a made-up system:
// cgroup v2's cpu.max and v1's cfs quota, on the group and the groups above.
#include "base/cpu_cores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

void put(const std::filesystem::path& file, const std::string& text) {
    // An ofstream does not create missing folders, so they are made first.
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the limit is read.
    std::ofstream(file) << text;
}

}  // namespace

TEST(cpu_cores_test, a_quota_on_the_group_or_above_it_limits_the_cores) {
    struct {
        const char* what;
        // The path after the last colon picks the folder: 0::/a/b goes with a/b/cpu.max, and
        // 1:cpu:/box with cpu/box.
        std::string cgroup;                                      // /proc/self/cgroup
        std::vector<std::pair<std::string, std::string>> files;  // under /sys/fs/cgroup
        // Part of a core counts as a whole one: 150000 / 100000 is 1.5 and expects 2.
        int cores;                                               // 0: no quota
    } cases[] = {
        {"v2 without a quota", "0::/app\n", {{"app/cpu.max", "max 100000\n"}}, 0},
        {"v2, one and a half cores", "0::/app\n", {{"app/cpu.max", "150000 100000\n"}}, 2},
        {"v2, the group above", "0::/a/b\n", {{"a/cpu.max", "100000 100000\n"}, {"a/b/cpu.max", "max 100000\n"}}, 1},
        {"v2, the tighter of two",
         "0::/a/b\n",
         {{"a/cpu.max", "400000 100000\n"}, {"a/b/cpu.max", "200000 100000\n"}},
         2},
        {"v1 without a quota",
         "4:memory:/x\n2:cpu,cpuacct:/\n",
         {{"cpu,cpuacct/cpu.cfs_quota_us", "-1\n"}, {"cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
         0},
        {"v1, two and a half cores",
         "1:cpu:/box\n",
         {{"cpu/box/cpu.cfs_quota_us", "250000\n"}, {"cpu/box/cpu.cfs_period_us", "100000\n"}},
         3},
        {"no files at all", "0::/gone\n", {}, 0},
    };
    // The process id keeps test runs going on at the same time out of each other's tree.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qax-cores-" + std::to_string(getpid()));
    for (const auto& c : cases) {
        // A quota file left by the case before could limit this one.
        std::filesystem::remove_all(root);
        put(root / "proc/self/cgroup", c.cgroup);
        // The names must stay relative, as a leading slash would make / discard root.
        for (const auto& [file, text] : c.files) put(root / "sys/fs/cgroup" / file, text);
        EXPECT_EQ(cgroup_core_limit(root.string()), c.cores) << c.what;
    }
    std::filesystem::remove_all(root);
    // This call takes no root and its result depends on the machine, so only the lower bound is
    // checked.
    EXPECT_GE(usable_cores(), 1);
}
