// Runs the vexlings program the tests were built with, as a player would from a shell, and collects
// what it printed and how it exited. Header only: VEXLINGS_BINARY is defined for the test programs.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// `args` is appended to the program's path as a shell would read it (quote paths yourself).
inline ProgramRun RunVexlings(const std::string& args) {
    ProgramRun run;
    const std::string command = std::string("'") + VEXLINGS_BINARY + "' " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) run.output.append(buf.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
