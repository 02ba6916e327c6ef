// `vexlings ui`: the screens, driven headless as a player's finger would.
//   ui [--match] [--script FILE] [--dump FILE] [--seed S] [STEP...]
// Boots to the main menu (with --match, first plays one match to its results screen), runs the
// steps (press PATH, tap PATH, back, wait SECONDS, expect PATH TEXT; from the arguments, then from
// --script), and with --dump writes the shown widget tree as JSON after the last step. A failing
// step prints one line naming the path and exits 1.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "engine/UIDriver.h"
#include "flow/MatchRunner.h"

namespace {

struct UiArgs {
    bool match = false;
    std::string script;
    std::string dump;
    std::uint64_t seed = 1;
    std::vector<std::string> steps;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "vexlings ui: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

void Ui(const UiArgs& args) {
    std::string error;
    auto steps = engine::ParseUISteps(args.steps, error);
    if (!steps) Fail(error);
    if (!args.script.empty()) {
        auto scripted = engine::ParseUIScript(args.script, error);
        if (!scripted) Fail(error);
        steps->insert(steps->end(), scripted->begin(), scripted->end());
    }

    MatchRunner runner(RunnerOptions{.seed = args.seed, .progressEvery = 0});
    if (!runner.Boot()) Fail("the game did not come up");
    if (args.match) {
        runner.PlayMatch(1);
        if (!runner.ShowResults()) Fail("the match's results screen did not come up");
    }
    runner.RunFor(0);  // one frame, so the screens have laid out

    engine::UIDriver driver([&runner](double seconds) { runner.RunFor(seconds); });
    if (!driver.Run(*steps)) Fail(driver.error());

    if (!args.dump.empty()) {
        std::ofstream out(args.dump, std::ios::trunc);
        out << engine::UIDriver::Dump().dump(2) << '\n';
        if (!out) Fail("cannot write " + args.dump);
    }
    runner.Shutdown();
}

}  // namespace

void AddUiCommand(CLI::App& app) {
    auto args = std::make_shared<UiArgs>();
    CLI::App* ui = app.add_subcommand("ui", "Drive the screens headless: press, tap, back, wait, expect");
    ui->add_flag("--match", args->match, "Play one match first and start on its results screen");
    ui->add_option("--script", args->script, "Steps from FILE, one per line")->type_name("FILE");
    ui->add_option("--dump", args->dump, "After the last step, write the shown widgets to FILE as JSON")
        ->type_name("FILE");
    ui->add_option("--seed", args->seed, "Seed of the game's random source")->capture_default_str();
    ui->add_option("steps", args->steps, "press PATH | tap PATH | back | wait SECONDS | expect PATH TEXT");
    ui->callback([args] { Ui(*args); });
}
