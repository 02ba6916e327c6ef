/*
 * Runs the program with help requests and with broken command lines, and checks the exit code and
 * the text a user gets back.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunProgram.h"

namespace {

TEST(MainTest, HelpListsTheGlobalOptionsAndCommands) {
    // The empty string is a run with no arguments, which must print the same help and also
    // succeed.
    for (const char* args : {"--help", ""}) {
        SCOPED_TRACE(args);
        const ProgramRun run = RunVexlings(args);
        EXPECT_EQ(run.exitCode, 0);
        for (const char* expected :
             {"Zombie Vexlings", "--data-dir", "--content-dir", "--log-file", "--quiet", "play"})
            EXPECT_NE(run.output.find(expected), std::string::npos) << expected << " missing from:\n"
                                                                    << run.output;
    }
}

TEST(MainTest, BadCommandLinesFailWithAMessage) {
    // The last case names an option but leaves out its value.
    for (const char* args : {"--no-such-option", "no-such-command", "--data-dir"}) {
        SCOPED_TRACE(args);
        const ProgramRun run = RunVexlings(args);
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_FALSE(run.output.empty());
    }
}

}  // namespace
