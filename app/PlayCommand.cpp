// Stand-in for the headless match runner until it is built: the command exists so `make play` works.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/Commands.h"

void AddPlayCommand(CLI::App& app) {
    CLI::App* play = app.add_subcommand("play", "Play a headless match");
    play->fallthrough(false);
    play->allow_extras();  // takes whatever the real runner will take
    play->callback([] { std::printf("The headless match runner is not built yet.\n"); });
}
