/*
 * Turns words or script lines into steps, and runs steps against the live widget tree. Parsing
 * stops at the first bad word and touches no widget. Running looks each path up afresh through
 * Find, acts by calling the button directly or by sending a pointer tap, then calls advance_ so
 * that the game processes the action before the next step reads the screen. Failures pass through
 * Fail, which stores the line that error() returns. Dump walks the same canvases and builds paths
 * in the form Find accepts.
 */
#include "engine/UIDriver.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Transform.h"

namespace engine {

namespace {

// Empty names are dropped, so "/A//B/" gives A and B, and a path of slashes alone gives an empty
// list, which Find treats as no match.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> names;
    std::string name;
    std::istringstream in(path);
    while (std::getline(in, name, '/'))
        if (!name.empty()) names.push_back(name);
    return names;
}

// The whole word must be a number: "2.5" passes, while "2s" stops short of the end and fails. The
// isfinite test is needed because from_chars also accepts "inf" and "nan". Both limits are
// included. `seconds` may already be overwritten when this returns false, so callers must not use
// it then.
bool ParseSeconds(const std::string& word, double& seconds) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, seconds);
    return ec == std::errc() && ptr == end && std::isfinite(seconds) && seconds >= 0 &&
           seconds <= UIDriver::kMaxWaitSeconds;
}

// Corners 0 and 2 are diagonally opposite. Taking the minimum and maximum of each axis keeps width
// and height non-negative even when a negative scale swaps them.
Rect ScreenRect(RectTransform& rect) {
    const auto c = rect.GetWorldCorners();
    return Rect::MinMax(std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                        std::max(c[0].y, c[2].y));
}

// Depth first, an object's own texts before its children's, in child order. Empty texts are
// skipped before the blank is added, so they leave no double blanks for Expect to trip over.
void CollectTexts(const Transform& t, std::string& out) {
    if (!t.gameObject().activeInHierarchy()) return;
    for (Text* text : t.gameObject().GetComponents<Text>()) {
        if (!text->enabled()) continue;
        const std::string shown = text->visibleText();
        if (shown.empty()) continue;
        if (!out.empty()) out += ' ';
        out += shown;
    }
    for (int i = 0; i < t.childCount(); ++i) CollectTexts(*t.GetChild(i), out);
}

// The first match wins, so the order matters: a button that also carries an Image is reported as
// "Button", and plain graphics are tested after the interactive widgets.
const char* WidgetType(const GameObject& object) {
    if (object.GetComponent<Button>()) return "Button";
    if (object.GetComponent<Slider>()) return "Slider";
    if (object.GetComponent<ScrollRect>()) return "ScrollRect";
    if (object.GetComponent<Text>()) return "Text";
    if (object.GetComponent<RawImage>()) return "RawImage";
    if (object.GetComponent<Image>()) return "Image";
    if (object.GetComponent<Canvas>()) return "Canvas";
    return "Panel";
}

// Adds a parent before its children, all into one flat array. An inactive object, or one without a
// RectTransform, ends the walk there, so nothing beneath it is listed either.
void DumpTree(GameObject& object, const std::string& path, nlohmann::json& out) {
    if (!object.activeInHierarchy()) return;
    RectTransform* rect = RectTransformOf(object);
    if (!rect) return;
    nlohmann::json widget;
    widget["path"] = path;
    widget["type"] = WidgetType(object);
    if (Text* text = object.GetComponent<Text>(); text && text->enabled())
        widget["text"] = text->visibleText();
    if (Selectable* selectable = object.GetComponent<Selectable>())
        widget["interactable"] = selectable->IsInteractable();
    const Rect r = ScreenRect(*rect);
    widget["rect"] = {std::lround(r.x), std::lround(r.y), std::lround(r.width), std::lround(r.height)};
    out.push_back(std::move(widget));
    Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        DumpTree(child, path + "/" + child.name, out);
    }
}

}  // namespace

std::optional<std::vector<UIStep>> ParseUISteps(const std::vector<std::string>& words, std::string& error) {
    std::vector<UIStep> steps;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Takes the next word and moves `i` onto it, so the outer loop continues after the
        // argument. `word` still refers to the step's own name, which is what the error line
        // quotes.
        auto argument = [&](const char* what) -> const std::string* {
            if (i + 1 >= words.size()) {
                error = "'" + word + "' needs " + what;
                return nullptr;
            }
            return &words[++i];
        };
        UIStep step;
        if (word == "press" || word == "tap") {
            step.kind = word == "press" ? UIStep::Kind::Press : UIStep::Kind::Tap;
            const std::string* path = argument("a widget path");
            if (!path) return std::nullopt;
            step.path = *path;
        } else if (word == "back") {
            step.kind = UIStep::Kind::Back;
        } else if (word == "wait") {
            step.kind = UIStep::Kind::Wait;
            const std::string* seconds = argument("a number of seconds");
            if (!seconds) return std::nullopt;
            if (!ParseSeconds(*seconds, step.seconds)) {
                error = "wait: not a number of seconds from 0 to 3600: " + *seconds;
                return std::nullopt;
            }
        } else if (word == "expect") {
            step.kind = UIStep::Kind::Expect;
            const std::string* path = argument("a widget path and a text");
            if (!path) return std::nullopt;
            step.path = *path;
            const std::string* text = argument("a text");
            if (!text) return std::nullopt;
            step.text = *text;
        } else {
            error = "unknown step: " + word + " (press, tap, back, wait, expect)";
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

std::optional<std::vector<UIStep>> ParseUIScript(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the script " + file.string();
        return std::nullopt;
    }
    std::vector<UIStep> steps;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        std::vector<std::string> parts{first};
        // "expect A/B  Hello  world" becomes the three words expect, A/B and "Hello  world". With
        // a path but no text, the third word is empty and the step expects no visible text. With
        // no path, only "expect" is kept, so that ParseUISteps reports the missing argument.
        if (first == "expect") {
            // The text is the rest of the line, blanks inside it kept.
            std::string path, rest;
            words >> path;
            std::getline(words, rest);
            rest.erase(0, rest.find_first_not_of(' '));
            parts.push_back(path);
            parts.push_back(rest);
            if (path.empty()) parts.resize(1);
        } else {
            for (std::string word; words >> word;) parts.push_back(word);
        }
        // A line is parsed on its own, so a step cannot take its argument from the next line,
        // though one line may hold several steps, such as "press A/B wait 2".
        auto parsed = ParseUISteps(parts, error);
        if (!parsed) {
            error = file.string() + ":" + std::to_string(number) + ": " + error;
            return std::nullopt;
        }
        steps.insert(steps.end(), parsed->begin(), parsed->end());
    }
    return steps;
}

// Root canvases may share a name: when the path fails or ends at an inactive object under one, the
// search goes on to the next. The first match in drawing order is returned.
GameObject* UIDriver::Find(const std::string& path) {
    const std::vector<std::string> names = SplitPath(path);
    if (names.empty()) return nullptr;
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        GameObject& root = canvas->gameObject();
        if (root.name != names[0]) continue;
        Transform* t = &root.transform();
        for (std::size_t i = 1; t && i < names.size(); ++i) t = t->Find(names[i]);
        if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
}

std::string UIDriver::PathOf(const GameObject& object) {
    std::string path = object.name;
    for (Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

// An object that is shown but has no text gives an empty string, which Expect can match; nullopt
// is kept for a path that is not shown.
std::optional<std::string> UIDriver::TextAt(const std::string& path) {
    GameObject* object = Find(path);
    if (!object) return std::nullopt;
    std::string text;
    CollectTexts(object->transform(), text);
    return text;
}

bool UIDriver::CanPress(const std::string& path) {
    GameObject* object = Find(path);
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    return button && button->IsInteractable();
}

bool UIDriver::Fail(std::string line) {
    error_ = std::move(line);
    return false;
}

// Calls the button without any raycast, so it works even when another widget covers it; Tap is the
// one that checks this. The frame run afterwards lets the effects of the click appear before the
// next step.
bool UIDriver::Press(const std::string& path) {
    GameObject* object = Find(path);
    if (!object) return Fail("not found: " + path);
    Button* button = object->GetComponent<Button>();
    if (!button) return Fail("not a button: " + path);
    if (!button->IsInteractable()) return Fail("not interactable: " + path);
    button->Press();
    advance_(0);
    return true;
}

bool UIDriver::Tap(const std::string& path) {
    GameObject* object = Find(path);
    if (!object) return Fail("not found: " + path);
    RectTransform* rect = RectTransformOf(*object);
    if (!rect) return Fail("not a widget: " + path);
    const Rect r = ScreenRect(*rect);
    const Vector2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    if (Graphic* top = input_.RaycastTopmost(centre)) {
        bool inside = false;
        // Climbs from the topmost graphic to its ancestors, since the hit is often a child, such
        // as the label of a button. Reaching `object` means the tap lands within it; running out
        // of parents means something else is on top.
        for (Transform* t = &top->transform(); t && !inside; t = t->parent())
            inside = &t->gameObject() == object;
        if (!inside) return Fail("covered by " + PathOf(top->gameObject()) + ": " + path);
    } else {
        return Fail("nothing to tap at " + path);
    }
    if (Button* button = object->GetComponent<Button>(); button && !button->IsInteractable())
        return Fail("not interactable: " + path);
    input_.Tap(centre);
    advance_(0);
    return true;
}

// The first frame sees the key down and the second sees it released, so a following Back counts as
// a new press.
bool UIDriver::Back() {
    Input::SetKey(KeyCode::Escape, true);
    advance_(0);
    Input::SetKey(KeyCode::Escape, false);
    advance_(0);
    return true;
}

bool UIDriver::Wait(double seconds) {
    advance_(seconds);
    return true;
}

// The comparison is exact, including case and blanks, and covers all texts under the path joined
// together: labels "Level" and "3" must be expected as "Level 3".
bool UIDriver::Expect(const std::string& path, const std::string& text) {
    const std::optional<std::string> shown = TextAt(path);
    if (!shown) return Fail("not found: " + path);
    if (*shown != text) return Fail("expected \"" + text + "\" at " + path + ", shown \"" + *shown + "\"");
    return true;
}

bool UIDriver::Run(const UIStep& step) {
    switch (step.kind) {
        case UIStep::Kind::Press:
            return Press(step.path);
        case UIStep::Kind::Tap:
            return Tap(step.path);
        case UIStep::Kind::Back:
            return Back();
        case UIStep::Kind::Wait:
            return Wait(step.seconds);
        case UIStep::Kind::Expect:
            return Expect(step.path, step.text);
    }
    return false;
}

// Steps after a failing one are not run, and error() then holds that step's line. A success does
// not clear the line, so read it only after a false result.
bool UIDriver::Run(const std::vector<UIStep>& steps) {
    for (const UIStep& step : steps)
        if (!Run(step)) return false;
    return true;
}

nlohmann::json UIDriver::Dump() {
    nlohmann::json widgets = nlohmann::json::array();
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        // Layout must come first, because DumpTree reads the corners of the rectangles as they
        // stand.
        canvas->rectTransform().LayoutTree();
        DumpTree(canvas->gameObject(), canvas->gameObject().name, widgets);
    }
    return widgets;
}

}  // namespace engine
