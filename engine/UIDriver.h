// UIDriver: operates the screens from outside, as a player's finger would, and reads them back.
// The headless program's `ui` command, the runner's autopilot and the window's scripted runs use it.
//
// A widget is named by its path: the names of its objects from its root canvas down, joined by '/'
// ("MainMenu/ButtonPlay"). Only root canvases that are active count; a path through an inactive
// object finds nothing to press.
//
// Steps (UIStep), as given on a command line or one per line in a script file ('#' starts a
// comment line):
//   press PATH        clicks the button at PATH from code (it must be shown and interactable)
//   tap PATH          a pointer press and release at the centre of PATH, through the pointer routing:
//                     whatever is on top there takes it; an error when something else covers PATH
//   back              the back key (Escape) held for one frame
//   wait SECONDS      runs frames for that many seconds of real time
//   expect PATH TEXT  the visible text under PATH equals TEXT (rest of the line, or one argument)
// A failing step gives one line naming the path, and the run stops there.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/UIInput.h"

namespace engine {

class Button;
class GameObject;
class RectTransform;

struct UIStep {
    enum class Kind { Press, Tap, Back, Wait, Expect };
    Kind kind = Kind::Wait;
    std::string path;
    std::string text;  // expect: the text wanted
    double seconds = 0;

    bool operator==(const UIStep&) const = default;
};

// Steps from words ("press", "A/B", "wait", "2", ...). Nothing on a bad word, with `error` set to
// one line naming it.
std::optional<std::vector<UIStep>> ParseUISteps(const std::vector<std::string>& words, std::string& error);
// Steps from a script file, one per line.
std::optional<std::vector<UIStep>> ParseUIScript(const std::filesystem::path& file, std::string& error);

class UIDriver {
public:
    // Advances the game by real seconds (the caller owns the frame loop); 0 means one frame.
    using Advance = std::function<void(double seconds)>;
    static constexpr double kMaxWaitSeconds = 3600;  // a wait longer than an hour is a typo

    explicit UIDriver(Advance advance) : advance_(std::move(advance)) {}

    // The object at `path` when it is shown (active in the hierarchy), else nullptr.
    static GameObject* Find(const std::string& path);
    // The path of an object under a root canvas ("" for one outside the UI).
    static std::string PathOf(const GameObject& object);
    // The texts shown under `path` (its own and its shown children's, rich-text tags stripped), joined
    // by a blank; nothing when the path is not shown.
    static std::optional<std::string> TextAt(const std::string& path);
    // Whether the button at `path` is shown and can be pressed.
    static bool CanPress(const std::string& path);

    // Each returns false with error() set to one line naming the path.
    bool Press(const std::string& path);
    bool Tap(const std::string& path);
    bool Back();
    bool Wait(double seconds);
    bool Expect(const std::string& path, const std::string& text);
    bool Run(const UIStep& step);
    bool Run(const std::vector<UIStep>& steps);

    const std::string& error() const { return error_; }

    // The shown widget tree of every active root canvas, bottom first: for each widget its path,
    // type, text, whether it is interactable, and its rectangle on screen [x, y, width, height]
    // (pixels, origin lower-left).
    static nlohmann::json Dump();

private:
    bool Fail(std::string line);

    Advance advance_;
    UIInput input_;
    std::string error_;
};

}  // namespace engine
