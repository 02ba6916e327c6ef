// `vexlings window`: the game in a desktop window, played with mouse, touch or keys.
//   window [--size WxH] [--fullscreen] [--seed S]
//   window --screenshot FILE [--frames N] [--script FILE] [--size WxH]
//   window --probe
// The game boots from the data directory as `play` does (a first run opens in the tutorial, for
// the player). --screenshot runs the script's steps, draws N more frames, writes the last one as a
// PNG and exits; --probe exits 0 when a window can open here and 1 when not (`make play` asks it).
//
// Script steps, one per line ('#' starts a comment), addressed by widget path (names from the
// canvas down, e.g. "MainMenu/ButtonPlay"):
//   wait SECONDS      run the game on for SECONDS of game time
//   press PATH        press the button at PATH from code
//   tap PATH          click the middle of the widget at PATH with the mouse, through the window
//   click X Y         click the window at pixel X, Y (from the top left), through the window
//   back              the back key (Escape), through the window
//   match SECONDS     the autopilot presses play and steers for SECONDS of game time (or until the
//                     squad falls); the match goes on afterwards
//   expect PATH TEXT  stop with an error unless the widget's text reads TEXT
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/desktop/DesktopClient.h"
#include "flow/MatchRunner.h"

namespace {

struct WindowArgs {
    std::string size = "1280x720";
    bool fullscreen = false;
    std::uint64_t seed = 1;
    std::string screenshot;
    int frames = 30;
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

// The widget at a path of names from a root canvas down; the canvas's own name may lead the path.
engine::GameObject* FindWidget(const std::string& path) {
    std::vector<engine::Canvas*> canvases = engine::Canvas::RootCanvasesInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        engine::Transform& root = (*it)->transform();
        if (engine::Transform* found = root.Find(path)) return &found->gameObject();
        const std::string& name = root.gameObject().name;
        if (path.size() > name.size() && path.compare(0, name.size(), name) == 0 && path[name.size()] == '/')
            if (engine::Transform* found = root.Find(path.substr(name.size() + 1)))
                return &found->gameObject();
    }
    return nullptr;
}

class ScriptRunner {
public:
    ScriptRunner(engine::DesktopClient& client, MatchRunner& runner, bool draw)
        : client_(client), runner_(runner), draw_(draw) {}

    void Run(const std::string& file) {
        std::ifstream in(file);
        if (!in) Fail("cannot read the script " + file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            std::istringstream words(line);
            std::string step;
            if (!(words >> step)) continue;
            const std::string where = file + ":" + std::to_string(number) + ": ";
            Step(step, words, where);
        }
    }

private:
    void Step(const std::string& step, std::istringstream& words, const std::string& where) {
        if (step == "wait") {
            double seconds = 0;
            if (!(words >> seconds) || seconds < 0 || seconds > 3600)
                Fail(where + "wait wants 0 to 3600 seconds");
            Frames(seconds);
        } else if (step == "press" || step == "tap" || step == "expect") {
            std::string path;
            if (!(words >> path)) Fail(where + step + " wants a widget path");
            engine::GameObject* widget = FindWidget(path);
            if (!widget || !widget->activeInHierarchy()) Fail(where + "no widget on screen at " + path);
            if (step == "press") {
                auto* button = widget->GetComponent<engine::Button>();
                if (!button || !button->IsInteractable())
                    Fail(where + path + " is not an interactable button");
                button->Press();
                Frames(0);
            } else if (step == "tap") {
                engine::RectTransform* rect = engine::RectTransformOf(*widget);
                if (!rect) Fail(where + path + " has no rectangle");
                const auto corners = rect->GetWorldCorners();
                Click({(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f});
            } else {
                std::string text;
                std::getline(words >> std::ws, text);
                auto* label = widget->GetComponentInChildren<engine::Text>();
                const std::string shown = label ? label->visibleText() : "";
                if (shown != text) Fail(where + path + " reads \"" + shown + "\", not \"" + text + "\"");
            }
        } else if (step == "click") {
            float x = 0, y = 0;
            if (!(words >> x >> y)) Fail(where + "click wants X Y in pixels from the top left");
            Click({x, static_cast<float>(client_.window().height()) - 1.0f - y});
        } else if (step == "back") {
            client_.window().PostKey(engine::KeyCode::Escape, true);
            client_.Frame();
            client_.window().PostKey(engine::KeyCode::Escape, false);
            client_.Frame();
        } else if (step == "match") {
            double seconds = 0;
            if (!(words >> seconds) || seconds < 0 || seconds > 3600)
                Fail(where + "match wants 0 to 3600 seconds");
            runner_.BeginMatch(1);
            const double until = engine::Time::timeAsDouble() + seconds;
            while (engine::Time::timeAsDouble() < until && runner_.StepMatch()) {
            }
            runner_.autopilot().Release();
        } else {
            Fail(where + "unknown step \"" + step + "\"");
        }
    }

    // Frames for `seconds` of game time (at least one), drawn when the window is being watched.
    void Frames(double seconds) {
        const double until = engine::Time::unscaledTimeAsDouble() + seconds;
        do {
            if (draw_) {
                if (!client_.Frame()) return;
            } else {
                client_.loop().RunFrames(1);
            }
        } while (engine::Time::unscaledTimeAsDouble() < until && !engine::Application::isQuitting());
    }

    void Click(engine::Vector2 screen) {
        client_.window().PostMouseButton(screen, true);
        client_.Frame();
        client_.window().PostMouseButton(screen, false);
        client_.Frame();
    }

    engine::DesktopClient& client_;
    MatchRunner& runner_;
    bool draw_;
};

void Open(const WindowArgs& args) {
    engine::DesktopOptions options;
    ParseSize(args.size, options.window);
    options.window.fullscreen = args.fullscreen;
    const bool screenshot = !args.screenshot.empty();
    // A screenshot is made as fast as the frames draw, and waits for no display refresh.
    options.realTime = !screenshot;
    options.window.vsync = !screenshot;
    if (!screenshot && (args.frames != 30 || !args.script.empty()))
        Fail("--frames and --script go with --screenshot");

    // Asked before the game boots, so a run without a display leaves the data directory alone.
    if (!engine::Window::DisplayAvailable()) Fail("no display (DISPLAY or WAYLAND_DISPLAY is not set)");
    PrintLine("Data directory: " + engine::Application::persistentDataPath());
    MatchRunner runner(
        RunnerOptions{.seed = args.seed, .progressEvery = 0, .playTutorial = false, .print = PrintLine});
    if (!runner.Boot()) Fail("the game did not come up");
    std::string error;
    std::unique_ptr<engine::DesktopClient> client =
        engine::DesktopClient::Open(runner.world(), options, error);
    if (!client) Fail(error);

    if (screenshot) {
        if (!args.script.empty()) ScriptRunner(*client, runner, false).Run(args.script);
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
    window->add_option("--size", args->size, "Window size in pixels, WIDTHxHEIGHT")->capture_default_str();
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
