// The subcommands of the vexlings program. Each lives in its own app/<Name>Command.cpp and adds itself
// to the program's command line; main.cpp calls each Add*Command once.
//
// The global options (--data-dir, --content-dir, --log-file, --quiet, --now) are applied before any
// subcommand's callback runs. A command fails by throwing CLI::RuntimeError(exitCode) after one line
// on stderr (printed even with --quiet); returning normally exits 0.
//
// A command that may write the data directory (play, the window, save put, save restore) takes its
// lock first, with LockDataDirectory, and holds it until it returns.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "engine/DirectoryLock.h"

inline constexpr int kExitFailure = 1;
// Another process is writing the data directory; nothing was changed.
inline constexpr int kExitDataDirBusy = 3;

// Takes the writer lock of the data directory (creating it) for `command` ("play", "save put"). When
// the directory is not one, or another process holds its lock, prints one line naming the directory
// (and the holder) and throws CLI::RuntimeError: kExitDataDirBusy when held, else kExitFailure.
engine::DirectoryLock LockDataDirectory(const std::string& command);

// The content directory (--content-dir, else the default) exists, is a directory, holds something and
// passes every check of ContentValidator; otherwise prints one line per problem, naming the file (and
// row and column), and throws CLI::RuntimeError(kExitFailure) before anything is loaded.
void CheckContentDirectory(const std::string& command);

// Option checks (app/Options.cpp). A seed: a whole number that fits 64 bits, no sign.
CLI::Validator SeedNumber();
// A finite number from `low` to `high` (or exactly 0 when `zeroAllowed`); NaN and infinity refused.
CLI::Validator FiniteBetween(double low, double high, bool zeroAllowed = false);

// `play`: runs a headless match (app/PlayCommand.cpp).
void AddPlayCommand(CLI::App& app);
// `window`: plays in a desktop window, or draws screenshots (app/WindowCommand.cpp).
void AddWindowCommand(CLI::App& app);
// `ui`: drives the screens headless (app/UiCommand.cpp).
void AddUiCommand(CLI::App& app);
// `save`: reads, writes and converts save records (app/SaveCommand.cpp).
void AddSaveCommand(CLI::App& app);
// `clock`: asks the daytime servers for the time once (app/ClockCommand.cpp).
void AddClockCommand(CLI::App& app);
