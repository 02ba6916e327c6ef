// A temporary data directory for one benchmark in one process: named after the benchmark and the process
// id, so two benchmark runs at once (two worktrees, two builds) never share or delete each other's files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace bench {

inline std::filesystem::path BenchDir(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("vexlings_bench_" + name + "-" + std::to_string(::getpid()));
}

}  // namespace bench
