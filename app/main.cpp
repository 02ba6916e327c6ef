#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"Zombie Vexlings"};
    app.require_subcommand(0, 1);
    CLI11_PARSE(app, argc, argv);
    if (app.get_subcommands().empty()) std::printf("%s", app.help().c_str());
    return 0;
}
