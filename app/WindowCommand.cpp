// `vexlings window`: the game in a desktop window, played with mouse, touch or keys.
//   window [--size WxH] [--fullscreen] [--seed S]   (no --size: an upright 9:16 window fitted to
//                                                     the display, as the game is laid out for phones)
//   window --screenshot FILE [--frames N] [--script FILE] [--size WxH]
//   window --probe
// The game boots from the data directory as `play` does (a first run opens in the tutorial, for
// the player). --screenshot runs the script's steps, draws N more frames, writes the last one as a
// PNG and exits; --probe exits 0 when a window can open here and 1 when not (`make play` asks it).
//
// Script steps, one per line ('#' starts a comment): the screen steps of `vexlings ui` (press PATH,
// tap PATH, back, wait SECONDS, expect PATH TEXT; see engine/UIDriver.h), and two of the window's:
//   click X Y         click the window at pixel X, Y (from the top left), through its event queue,
//                     as the mouse does
//   match SECONDS     the autopilot plays for SECONDS of game time (or until the squad falls),
//                     pressing play first unless a match is under way; the match goes on afterwards
// and two for trying the game out in a data directory kept for it (they change the record):
//   heroes LEVEL      every hero open at LEVEL, the squad back in the idle world with all of them
//   cap               a match (play is pressed when none is under way) whose waves are held at the
//                     cap of live zombies: every group far above it, a group every second; the step
//                     ends once the zombies are near the cap (a game minute at most)
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "battle/WavesManager.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/UIDriver.h"
#include "engine/World.h"
#include "engine/desktop/DesktopClient.h"
#include "engine/desktop/MixerAudioBackend.h"
#include "flow/GameManager.h"
#include "flow/MatchRunner.h"

namespace {

// The waves of a `cap` match: a budget far above what the cap of live zombies costs, every second.
constexpr float kBudgetAtCap = 100000;
constexpr float kGroupEvery = 1;
constexpr int kNearCap = 36;
constexpr double kCapWarmUp = 60;
constexpr double kSquadBackWithin = 10;

constexpr int kScreenshotFrames = 30;  // drawn before a screenshot unless --frames says otherwise

struct WindowArgs {
    std::string size;  // empty: an upright phone-shaped window fitted to the display
    bool fullscreen = false;
    std::uint64_t seed = 1;
    std::string screenshot;
    int frames = kScreenshotFrames;
    std::string script;
    bool probe = false;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "vexlings window: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

void PrintLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    if (line.empty() || line.back() != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ParseSize(const std::string& text, engine::WindowDesc& desc) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 ||
        h < 64 || w > 16384 || h > 16384)
        Fail("--size wants WIDTHxHEIGHT, 64 to 16384 pixels each, not \"" + text + "\"");
    desc.width = w;
    desc.height = h;
}

class ScriptRunner {
public:
    ScriptRunner(engine::DesktopClient& client, MatchRunner& runner)
        : client_(client), runner_(runner), driver_([this](double seconds) { Frames(seconds); }) {}

    void Run(const std::string& file) {
        std::ifstream in(file);
        if (!in) Fail("cannot read the script " + file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            std::istringstream words(line);
            std::vector<std::string> tokens;
            for (std::string word; words >> word;) tokens.push_back(word);
            if (tokens.empty()) continue;
            const std::string where = file + ":" + std::to_string(number) + ": ";
            if (tokens[0] == "click" || tokens[0] == "match" || tokens[0] == "heroes" || tokens[0] == "cap") {
                WindowStep(tokens, where);
                continue;
            }
            std::string error;
            std::optional<std::vector<engine::UIStep>> steps = engine::ParseUISteps(tokens, error);
            if (!steps) Fail(where + error);
            if (!driver_.Run(*steps)) Fail(where + driver_.error());
        }
    }

private:
    static double Number(const std::vector<std::string>& tokens, std::size_t i, double low, double high,
                         const std::string& what) {
        try {
            if (i < tokens.size()) {
                std::size_t used = 0;
                const double value = std::stod(tokens[i], &used);
                if (used == tokens[i].size() && value >= low && value <= high) return value;
            }
        } catch (const std::exception&) {
        }
        Fail(what);
    }

    void WindowStep(const std::vector<std::string>& tokens, const std::string& where) {
        if (tokens[0] == "click") {
            const auto w = static_cast<double>(client_.window().width());
            const auto h = static_cast<double>(client_.window().height());
            const double x = Number(tokens, 1, 0, w - 1, where + "click wants X Y inside the window");
            const double y = Number(tokens, 2, 0, h - 1, where + "click wants X Y inside the window");
            const engine::Vector2 at{static_cast<float>(x), static_cast<float>(h - 1 - y)};
            client_.window().PostMouseButton(at, true);
            client_.Frame();
            client_.window().PostMouseButton(at, false);
            client_.Frame();
            return;
        }
        if (tokens[0] == "heroes") {
            const auto level =
                static_cast<int>(Number(tokens, 1, 1, 150, where + "heroes wants a level, 1 to 150"));
            for (HeroData& hero : DataLoader::playerData.heroData) {
                hero.isOpened = true;
                hero.currentLevel = level;
            }
            DataLoader::SavePlayerData();
            engine::PlayerPrefs::SetInt(StaticConstants::AbilityTutorialCompleted, 1);
            // The idle world again, so the squad stands with every hero.
            GameManager* game = GameManager::instance;
            if (!game) Fail(where + "no game to change");
            game->Reset();
            const double until = engine::Time::unscaledTimeAsDouble() + kSquadBackWithin;
            while (engine::Time::unscaledTimeAsDouble() < until &&
                   !(game->currentGameMode == GameModes::Idle &&
                     game->survivors.size() >= DataLoader::playerData.heroData.size()))
                runner_.RunFor(0);
            return;
        }
        if (!matchBegun_) {
            // A run already under way (the first run's tutorial, or one the script pressed play
            // for) is played on; from the menu, play is pressed first.
            const GameManager* game = GameManager::instance;
            runner_.BeginMatch(game && game->currentGameMode != GameModes::Idle ? 0 : 1);
            matchBegun_ = true;
        }
        if (tokens[0] == "cap") {
            if (WavesManager* waves = WavesManager::instance) {
                waves->firstWavePower = kBudgetAtCap;
                waves->scale2 = 0;
                for (float& delay : waves->spawnDelayByLevel) delay = kGroupEvery;
            }
            const double until = engine::Time::timeAsDouble() + kCapWarmUp;
            while (runner_.tracker().zombiesAlive() < kNearCap && engine::Time::timeAsDouble() < until &&
                   runner_.StepMatch()) {
            }
            return;
        }
        const double seconds = Number(tokens, 1, 0, 3600, where + "match wants 0 to 3600 seconds");
        const double until = engine::Time::timeAsDouble() + seconds;
        while (engine::Time::timeAsDouble() < until && runner_.StepMatch()) {
        }
        runner_.autopilot().Release();
    }

    // Frames for `seconds` of real game time (at least one); a screenshot's frames before its last
    // ones need not be drawn.
    void Frames(double seconds) {
        const double until = engine::Time::unscaledTimeAsDouble() + seconds;
        do {
            client_.loop().RunFrames(1);
        } while (engine::Time::unscaledTimeAsDouble() < until && !engine::Application::isQuitting());
    }

    engine::DesktopClient& client_;
    MatchRunner& runner_;
    engine::UIDriver driver_;
    bool matchBegun_ = false;
};

// The audio device is let go when the command ends, however it ends.
struct SilentAtExit {
    SilentAtExit() = default;
    SilentAtExit(const SilentAtExit&) = delete;
    SilentAtExit& operator=(const SilentAtExit&) = delete;
    ~SilentAtExit() {
        if (!engine::Audio::nullBackend())
            engine::Audio::SetBackend(std::make_unique<engine::NullAudioBackend>());
    }
};

void Open(const WindowArgs& args) {
    engine::DesktopOptions options;
    if (!args.size.empty()) ParseSize(args.size, options.window);
    options.window.fullscreen = args.fullscreen;
    const bool screenshot = !args.screenshot.empty();
    // A screenshot is made as fast as the frames draw, and waits for no display refresh.
    options.realTime = !screenshot;
    options.window.vsync = !screenshot;
    if (!screenshot && (args.frames != kScreenshotFrames || !args.script.empty()))
        Fail("--frames and --script go with --screenshot");

    // Asked before the game boots, so a run without a display leaves the data directory alone.
    if (!engine::Window::DisplayAvailable()) Fail("no display (DISPLAY or WAYLAND_DISPLAY is not set)");
    CheckContentDirectory("window");
    const engine::DirectoryLock lock = LockDataDirectory("window");
    std::string error;
    PrintLine("Data directory: " + engine::Application::persistentDataPath());
    // Sound for a person playing; a screenshot is silent. Without an audio device the game plays on
    // with the silent backend.
    const SilentAtExit silent;
    if (!screenshot) {
        if (std::unique_ptr<engine::MixerAudioBackend> mixer = engine::MixerAudioBackend::Open(error))
            engine::Audio::SetBackend(std::move(mixer));
        else
            engine::Log::Warning("No sound: " + error);
    }
    RunnerOptions boot{.seed = args.seed, .progressEvery = 0, .playTutorial = false, .print = PrintLine};
    // The window goes before the game it draws, however the command ends.
    std::optional<MatchRunner> game;
    std::unique_ptr<engine::DesktopClient> client;
    if (!screenshot) {
        // A person sees the launch: the notice waits for their answer, then the loading screen.
        boot.acceptNotice = false;
        boot.bootFrame = [&client, &options, &error] {
            engine::World* world = engine::World::current();
            if (!client && world) client = engine::DesktopClient::Open(*world, options, error);
            return client && client->Frame();
        };
    }
    MatchRunner& runner = game.emplace(std::move(boot));
    if (!runner.Boot()) {
        if (!error.empty()) Fail(error);
        if (client && engine::Application::isQuitting()) return;  // closed before the game was up
        Fail("the game did not come up");
    }
    if (!client) client = engine::DesktopClient::Open(runner.world(), options, error);
    if (!client) Fail(error);

    if (screenshot) {
        if (!args.script.empty()) ScriptRunner(*client, runner).Run(args.script);
        for (int i = 0; i < args.frames && client->Frame(); ++i) {
        }
        client->Draw();
        if (!engine::PngFile::Write(args.screenshot, client->window().ReadPixels()))
            Fail("cannot write the screenshot " + args.screenshot);
        PrintLine("Screenshot: " + args.screenshot);
    } else {
        PrintLine("Playing in a window: arrows or WASD move the squad, Escape is the back key.");
        client->Run();
    }
    client.reset();
    runner.Shutdown();
}

}  // namespace

void AddWindowCommand(CLI::App& app) {
    auto args = std::make_shared<WindowArgs>();
    CLI::App* window = app.add_subcommand("window", "Play in a desktop window (mouse, touch or keys)");
    window->add_option(
        "--size", args->size,
        "Window size in pixels, WIDTHxHEIGHT (default: upright, phone-shaped, fitted to the display)");
    window->add_flag("--fullscreen", args->fullscreen, "Fill the screen");
    window->add_option("--seed", args->seed, "Seed of the game's random source")->capture_default_str();
    window
        ->add_option("--screenshot", args->screenshot, "Draw, write the last frame to FILE as a PNG and exit")
        ->type_name("FILE");
    window->add_option("--frames", args->frames, "Frames to draw before the screenshot")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    window->add_option("--script", args->script, "Steps to run before the screenshot's frames")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    window->add_flag("--probe", args->probe, "Exit 0 when a window can open here, 1 when not");
    window->callback([args] {
        if (args->probe) {
            if (!engine::Window::DisplayAvailable()) throw CLI::RuntimeError(1);
            return;
        }
        Open(*args);
    });
}
