#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

ProgramRun Vexlings(const std::string& args) {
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

TEST(MainTest, HelpListsTheGlobalOptionsAndCommands) {
    for (const char* args : {"--help", ""}) {
        SCOPED_TRACE(args);
        const ProgramRun run = Vexlings(args);
        EXPECT_EQ(run.exitCode, 0);
        for (const char* expected :
             {"Zombie Vexlings", "--data-dir", "--content-dir", "--log-file", "--quiet", "play"})
            EXPECT_NE(run.output.find(expected), std::string::npos) << expected << " missing from:\n"
                                                                    << run.output;
    }
}

TEST(MainTest, BadCommandLinesFailWithAMessage) {
    for (const char* args : {"--no-such-option", "no-such-command", "--data-dir"}) {
        SCOPED_TRACE(args);
        const ProgramRun run = Vexlings(args);
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_FALSE(run.output.empty());
    }
}

}  // namespace
