// The vexlings program: global options, then one subcommand (see app/Commands.h).
#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/Commands.h"
#include "data/DateTime.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/SystemClock.h"

namespace {

const CLI::Validator kNotEmpty(
    [](std::string& text) -> std::string { return text.empty() ? "an empty path names no directory" : ""; },
    "");

// The log is appended to: a file that can't be opened for that is refused before anything runs.
const CLI::Validator kAppendable(
    [](std::string& path) -> std::string {
        if (path.empty()) return "an empty path names no file";
        errno = 0;
        std::ofstream probe(path, std::ios::app);
        if (!probe) return "cannot open the log file " + path + ": " + std::strerror(errno ? errno : EIO);
        return {};
    },
    "");

void AddGlobalOptions(CLI::App& app) {
    // Option callbacks run before any subcommand's callback, so every command sees these in effect.
    app.add_option_function<std::string>(
           "--data-dir", [](const std::string& dir) { engine::Application::SetPersistentDataPath(dir); },
           "Directory for the preference store and the save record (default: $VEXLINGS_DATA_DIR, else "
           "$XDG_DATA_HOME/vexlings, else ~/.local/share/vexlings)")
        ->type_name("DIR")
        ->check(kNotEmpty);
    app.add_option_function<std::string>(
           "--content-dir", [](const std::string& dir) { engine::Application::SetContentPath(dir); },
           "Directory of the game's content: scenes, templates, tables, texts")
        ->type_name("DIR")
        ->check(kNotEmpty);
    app.add_option_function<std::string>(
           "--log-file", [](const std::string& file) { engine::Log::SetFile(file); },
           "Also append every log line to FILE")
        ->type_name("FILE")
        ->check(kAppendable);
    app.add_option_function<std::string>(
           "--now",
           [](const std::string& text) {
               const auto moment = DateTime::FromIso8601(text);
               if (!moment)
                   throw CLI::ValidationError("--now",
                                              "not a date and time as 2026-12-24T18:30:00Z: " + text);
               engine::SystemClock::StartAt(moment->ToUnixNanoseconds());
           },
           "Start the device clock at TIME (ISO 8601, UTC), from where it runs on")
        ->type_name("TIME");
    app.add_flag_callback(
        "-q,--quiet", [] { engine::Log::SetStderr(false); }, "Write no log lines to stderr");
}

}  // namespace

int main(int argc, char** argv) {
    // A write past a file size limit fails with an error the game reports, instead of killing it.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"Zombie Vexlings: lead a squad of self-firing survivors through zombie-overrun worlds.",
                 "vexlings"};
    app.require_subcommand(0, 1);
    app.fallthrough();  // global options may also follow the subcommand
    AddGlobalOptions(app);

    AddPlayCommand(app);
    AddSaveCommand(app);
    AddWindowCommand(app);
    AddClockCommand(app);
    AddUiCommand(app);

    CLI11_PARSE(app, argc, argv);
    if (app.get_subcommands().empty()) std::printf("%s", app.help().c_str());
    return 0;
}
