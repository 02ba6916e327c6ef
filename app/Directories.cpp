// The directories a command works in: the data directory, checked and locked for one writer, and the
// content directory, checked before anything is loaded from it.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/Commands.h"
#include "data/ContentValidator.h"
#include "engine/Application.h"

engine::DirectoryLock LockDataDirectory(const std::string& command) {
    const std::filesystem::path dir = engine::Application::persistentDataPath();
    // Ends the command by throwing, so code after a failed check never runs and needs no else or
    // return.
    const auto fail = [&](const std::string& message, int code) {
        std::fprintf(stderr, "vexlings %s: %s\n", command.c_str(), message.c_str());
        throw CLI::RuntimeError(code);
    };
    std::error_code ec;
    const auto status = std::filesystem::status(dir, ec);
    // A missing directory, or one whose status can't be read, passes this check, since
    // exists(status) is false for both; Acquire below then creates it or reports the failure.
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        fail("the data directory " + dir.string() + " is not a directory", kExitFailure);
    // Declared apart from the Acquire call because it also carries the details of a refusal:
    // holder() for Busy, error() for Failed.
    engine::DirectoryLock lock;
    const engine::DirectoryLock::Outcome outcome = lock.Acquire(dir);
    if (outcome == engine::DirectoryLock::Outcome::Busy)
        fail("the data directory " + dir.string() + " is in use by " + lock.holder() +
                 " (another vexlings writing to it); nothing was changed",
             kExitDataDirBusy);
    if (outcome == engine::DirectoryLock::Outcome::Failed)
        fail("the data directory " + dir.string() + " can't be used: " + lock.error(), kExitFailure);
    return lock;
}

void CheckContentDirectory(const std::string& command) {
    const std::filesystem::path dir = engine::Application::contentPath();
    const auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "vexlings %s: the content directory %s %s\n", command.c_str(),
                     dir.string().c_str(), what.c_str());
        throw CLI::RuntimeError(kExitFailure);
    };
    std::error_code ec;
    const auto status = std::filesystem::status(dir, ec);
    // A missing path can leave ec set too, to no_such_file_or_directory, so that one value still
    // means "does not exist"; another error, such as a denied permission, is reported with its own
    // message.
    if (!std::filesystem::exists(status))
        fail(ec && ec != std::errc::no_such_file_or_directory ? "can't be reached: " + ec.message()
                                                              : "does not exist");
    if (!std::filesystem::is_directory(status)) fail("is not a directory");
    // An iterator that fails to open equals the end iterator, just as one over an empty directory
    // does; only ec tells the two apart.
    if (std::filesystem::directory_iterator(dir, ec) == std::filesystem::directory_iterator{})
        fail(ec ? "can't be read: " + ec.message() : "is empty");

    // Nothing is loaded from content that the game could not use: one line per problem, then stop.
    const std::vector<ContentValidator::Problem> problems = ContentValidator(dir).CheckAll();
    if (problems.empty()) return;
    // The description is joined to dir like a relative path, so each line starts with the content
    // directory.
    for (const ContentValidator::Problem& problem : problems)
        std::fprintf(stderr, "vexlings %s: bad content: %s\n", command.c_str(),
                     (dir / problem.Describe()).string().c_str());
    std::fprintf(stderr, "vexlings %s: %zu problem%s in the content directory %s; nothing was started\n",
                 command.c_str(), problems.size(), problems.size() == 1 ? "" : "s", dir.string().c_str());
    // Thrown directly, because fail would print another line after the count.
    throw CLI::RuntimeError(kExitFailure);
}
