// How many cores this process may use: what the machine has is not what a
// process is given (a CPU affinity set by taskset, a container's quota).
#pragma once
#include <string>

// The cores the process may run on: the CPUs of its affinity mask, fewer
// where its control group's CPU quota allows less (cgroup v2's cpu.max, v1's
// cpu.cfs_quota_us, on its own group and every group above it); at least
// one. Found once and kept.
int usable_cores();

// The quota part of that, read under root (a folder standing for "/", so
// that tests can give a made-up system): the cores the quota allows,
// rounded up, or 0 when no quota is set.
int cgroup_core_limit(const std::string& root);
