// The cores a process may use, from the system's own accounts.
#include "base/cpu_cores.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

// Cores from a quota of so many microseconds in each period, rounded up;
// 0 for none.
int cores_of(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return 0;
    return (int)((quota + period - 1) / period);
}

// The least of two limits, 0 standing for none.
int tighter(int a, int b) { return a == 0 ? b : b == 0 ? a : std::min(a, b); }

// The limit in a group's folder: cpu.max ("max 100000", "150000 100000")
// or cpu.cfs_quota_us with cpu.cfs_period_us.
int limit_in(const std::string& folder) {
    std::ifstream max(folder + "/cpu.max");
    std::string quota;
    long long period = 0;
    if (max >> quota >> period) return quota == "max" ? 0 : cores_of(std::atoll(quota.c_str()), period);
    std::ifstream q(folder + "/cpu.cfs_quota_us"), p(folder + "/cpu.cfs_period_us");
    long long quota_us = 0, period_us = 0;
    if (q >> quota_us && p >> period_us) return cores_of(quota_us, period_us);
    return 0;
}

// The limit of a group and of every group above it, up to the mount.
int limit_along(const std::string& mount, std::string path) {
    int limit = 0;
    for (;;) {
        limit = tighter(limit, limit_in(mount + path));
        if (path.empty() || path == "/") return limit;
        const size_t slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

}  // namespace

int cgroup_core_limit(const std::string& root) {
    std::ifstream groups(root + "/proc/self/cgroup");
    std::string line;
    int limit = 0;
    // Lines are ID:CONTROLLERS:PATH; v2's has no controllers.
    while (std::getline(groups, line)) {
        const size_t a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        if (controllers.empty()) {
            limit = tighter(limit, limit_along(root + "/sys/fs/cgroup", path));
            continue;
        }
        std::stringstream list(controllers);
        std::string c;
        bool cpu = false;
        while (std::getline(list, c, ',')) cpu |= c == "cpu";
        if (!cpu) continue;
        for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpuacct,cpu"})
            limit = tighter(limit, limit_along(root + mount, path));
    }
    return limit;
}

int usable_cores() {
    static const int cores = [] {
        int n = (int)std::thread::hardware_concurrency();
#ifdef __linux__
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
        n = tighter(n, cgroup_core_limit(""));
#endif
        return n > 0 ? n : 1;
    }();
    return cores;
}
