// The subcommands of the vexlings program. Each lives in its own app/<Name>Command.cpp and adds itself
// to the program's command line; main.cpp calls each Add*Command once.
//
// The global options (--data-dir, --content-dir, --log-file, --quiet) are applied before any
// subcommand's callback runs. A command fails by throwing CLI::RuntimeError(exitCode) (with a message
// for stderr, if any); returning normally exits 0.
#pragma once

namespace CLI {
class App;
}

// `play`: runs a headless match (app/PlayCommand.cpp).
void AddPlayCommand(CLI::App& app);
// `window`: plays in a desktop window, or draws screenshots (app/WindowCommand.cpp).
void AddWindowCommand(CLI::App& app);
// `save`: reads, writes and converts save records (app/SaveCommand.cpp).
void AddSaveCommand(CLI::App& app);
