// The desktop window as a person sees it, on an X server of the test's own (Xvfb) with Mesa's
// software rasteriser: the world and the widgets drawn where they are, and the mouse and keys
// reaching the game. Without Xvfb (and without a display) the tests say why they skip.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "data/DataLoader.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/UIDriver.h"
#include "engine/World.h"
#include "engine/desktop/DesktopClient.h"
#include "engine/desktop/MixerAudioBackend.h"
#include "engine/desktop/PngFile.h"
#include "engine/desktop/XvfbServer.h"
#include "flow/GameManager.h"
#include "flow/MatchRunner.h"
#include "flow/ScreenPilot.h"
#include "menu/CheckTouch.h"
#include "tests/support/FreshPlayer.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// One private X server for this test program, stopped when it ends.
engine::XvfbServer& TestDisplay() {
    static engine::XvfbServer server;
    server.Start();
    return server;
}

#define REQUIRE_DISPLAY()                                                                           \
    do {                                                                                            \
        if (const std::string& why = TestDisplay().skipReason(); !why.empty()) GTEST_SKIP() << why; \
    } while (0)

int Vexlings(const std::string& args) {
    // `timeout` bounds a run that would hang on a broken display.
    const std::string command =
        "timeout 300 '" + std::string(VEXLINGS_BINARY) + "' -q " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Rgb {
    int r, g, b;
};
Rgb ColorAt(const RgbaImage& image, int x, int y) {
    const std::uint32_t p = image.At(x, y);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
}

// Pixels inside the box (screen pixels, y up as the engine counts) that pass `test`.
template <class Test>
int CountIn(const RgbaImage& image, Rect box, Test test) {
    int n = 0;
    for (int y = static_cast<int>(box.yMin()); y < static_cast<int>(box.yMax()); ++y)
        for (int x = static_cast<int>(box.xMin()); x < static_cast<int>(box.xMax()); ++x)
            if (test(ColorAt(image, x, image.height - 1 - y))) ++n;
    return n;
}

class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = fs::temp_directory_path() / "vexlings_window" /
               (std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// --- the program ------------------------------------------------------------------------------

TEST(WindowProgram, ScreenshotsShowTheIdleWorldAndABattleWithTheSquadInTheMiddle) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string data = "--data-dir '" + (dir.path / "data").string() + "' ";
    // Past the first run's tutorial, as a player who has played once.
    ASSERT_EQ(Vexlings(data + "play --matches 1 --progress 0"), 0);

    const std::string size = " --size " + std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const fs::path menu = dir.path / "menu.png";
    ASSERT_EQ(Vexlings(data + "window --screenshot '" + menu.string() + "' --frames 3" + size), 0);
    {
        std::ofstream script(dir.path / "battle.txt");
        script << "# the autopilot plays for a while\nmatch 20\n";
    }
    const fs::path battle = dir.path / "battle.png";
    ASSERT_EQ(Vexlings(data + "window --screenshot '" + battle.string() + "' --frames 3 --script '" +
                       (dir.path / "battle.txt").string() + "'" + size),
              0);

    for (const fs::path& shot : {menu, battle}) {
        SCOPED_TRACE(shot.filename().string());
        std::optional<RgbaImage> image = PngFile::Read(shot.string());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, kWidth);
        EXPECT_EQ(image->height, kHeight);
        // Not blank: ground, scenery and fighters in their shades, no one colour all over it.
        std::map<std::uint32_t, int> shades;
        int samples = 0;
        for (int y = 0; y < kHeight; y += 4)
            for (int x = 0; x < kWidth; x += 4, ++samples) ++shades[image->At(x, y) >> 8];
        EXPECT_GT(shades.size(), 12u);
        int commonest = 0;
        for (const auto& [shade, count] : shades) commonest = std::max(commonest, count);
        EXPECT_LT(commonest, samples * 95 / 100);
        // The camera follows the squad: a survivor (warm orange) stands near the middle.
        const Rect middle(kWidth * 0.35f, kHeight * 0.3f, kWidth * 0.3f, kHeight * 0.4f);
        EXPECT_GT(
            CountIn(*image, middle, [](Rgb c) { return c.r > 120 && c.r > c.g + 25 && c.g > c.b + 25; }), 40);
    }
}

TEST(WindowProgram, ScriptErrorsNameTheStepAndFail) {
    REQUIRE_DISPLAY();
    TempDir dir;
    {
        std::ofstream script(dir.path / "bad.txt");
        script << "wait 0.1\npress Nowhere/Button\n";
    }
    EXPECT_EQ(
        Vexlings("--data-dir '" + (dir.path / "data").string() + "' window --screenshot '" +
                 (dir.path / "x.png").string() + "' --script '" + (dir.path / "bad.txt").string() + "'"),
        1);
    EXPECT_FALSE(fs::exists(dir.path / "x.png"));
    EXPECT_EQ(Vexlings("window --size 10x10 --screenshot x.png"), 1);
}

// --- the client in this process: drawing and input on a small scene --------------------------

class WindowClient : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        Input::Reset();
        std::string error;
        client = DesktopClient::Open(
            world,
            DesktopOptions{.window = {.width = kWidth, .height = kHeight, .vsync = false}, .realTime = false},
            error);
        ASSERT_TRUE(client) << error;
    }
    void TearDown() override {
        client.reset();
        Screen::Reset();
        Input::Reset();
    }

    RgbaImage Frame() {
        client->Frame();
        client->Draw();
        return client->window().ReadPixels();
    }

    World world;
    std::unique_ptr<DesktopClient> client;
};

TEST_F(WindowClient, ShapesAreDrawnInTheirColourWhereTheCameraSeesThem) {
    GameObject& eye = GameObject::Create("Main Camera");
    eye.tag = "MainCamera";
    eye.AddComponent<Camera>();
    eye.transform().SetPosition({0, 0, -10});
    // A red box on the left, a blue capsule body (its mesh borrows the capsule) on the right.
    auto material = [](const std::string& name, Color color) {
        auto m = std::make_shared<Material>(name, Shader{});
        m->color = color;
        return m;
    };
    GameObject& box = GameObject::Create("Box");
    box.AddComponent<BoxCollider>().SetSize({2, 2, 2});
    box.AddComponent<MeshRenderer>().SetSharedMaterial(material("Red", Color(0.9f, 0.1f, 0.1f)));
    box.transform().SetPosition({-3, 0, 0});
    GameObject& body = GameObject::Create("Body");
    body.AddComponent<CapsuleCollider>();
    body.transform().SetPosition({3, 0, 0});
    GameObject& mesh = GameObject::Create("Mesh");
    mesh.transform().SetParent(&body.transform(), false);
    mesh.AddComponent<MeshRenderer>().SetSharedMaterial(material("Blue", Color(0.1f, 0.2f, 0.9f)));

    const RgbaImage image = Frame();
    const Vector3 left = Camera::main()->WorldToScreenPoint({-3, 0, 0});
    const Vector3 right = Camera::main()->WorldToScreenPoint({3, 0, 0});
    const auto red = [](Rgb c) { return c.r > 100 && c.r > 2 * c.g && c.r > 2 * c.b; };
    const auto blue = [](Rgb c) { return c.b > 100 && c.b > 2 * c.r && c.b > c.g + 40; };
    EXPECT_GT(CountIn(image, Rect(left.x - 10, left.y - 10, 20, 20), red), 300);
    EXPECT_GT(CountIn(image, Rect(right.x - 10, right.y - 10, 20, 20), blue), 300);
    EXPECT_EQ(CountIn(image, Rect(left.x - 10, left.y - 10, 20, 20), blue), 0);
    // Nothing in the middle between them.
    EXPECT_EQ(CountIn(image, Rect(kWidth / 2.0f - 5, kHeight / 2.0f - 5, 10, 10), red), 0);
}

TEST_F(WindowClient, AButtonShowsItsTextInItsRectangleAndAClickPressesIt) {
    auto& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();
    GameObject& object = GameObject::Create("Play");
    object.transform().SetParent(&canvas.transform(), false);
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({0, 0});
    rect.SetPivot({0, 0});
    rect.SetSizeDelta({200, 80});
    rect.SetAnchoredPosition({100, 60});
    object.AddComponent<Image>().color = Color(0.1f, 0.3f, 0.1f);
    int clicks = 0;
    object.AddComponent<Button>().onClick.AddListener([&clicks] { ++clicks; });
    GameObject& label = GameObject::Create("Text");
    label.transform().SetParent(&object.transform(), false);
    auto& labelRect = label.AddComponent<RectTransform>();
    labelRect.SetAnchorMin({0, 0});
    labelRect.SetAnchorMax({1, 1});
    labelRect.SetSizeDelta({0, 0});
    auto& text = label.AddComponent<Text>();
    text.text = "PLAY";
    text.fontSize = 40;
    text.alignment = TextAnchor::MiddleCenter;
    text.raycastTarget = false;

    const RgbaImage image = Frame();
    const auto light = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    const auto buttonGreen = [](Rgb c) { return c.g > c.r + 20 && c.g > c.b + 20 && c.g < 120; };
    EXPECT_GT(CountIn(image, Rect(100, 60, 200, 80), light), 200);         // the letters
    EXPECT_GT(CountIn(image, Rect(100, 60, 200, 80), buttonGreen), 5000);  // the button around them
    EXPECT_EQ(CountIn(image, Rect(320, 60, 200, 80), light), 0);           // and nothing beside it

    // A click through the window's own event queue, as the mouse makes it.
    client->window().PostMouseButton({200, 100}, true);
    client->Frame();
    EXPECT_EQ(clicks, 0);
    client->window().PostMouseButton({200, 100}, false);
    client->Frame();
    EXPECT_EQ(clicks, 1);
    // A click beside the button does nothing.
    client->window().PostMouseButton({400, 100}, true);
    client->window().PostMouseButton({400, 100}, false);
    client->Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowClient, ArrowsAndWasdDriveTheAxesAndEscapeIsTheBackKey) {
    client->window().PostKey(KeyCode::D, true);
    client->window().PostKey(KeyCode::UpArrow, true);
    client->Frame();
    EXPECT_EQ(Input::GetAxis(Input::kHorizontal), 1.0f);
    EXPECT_EQ(Input::GetAxis(Input::kVertical), 1.0f);
    client->window().PostKey(KeyCode::LeftArrow, true);  // left and right together cancel
    client->window().PostKey(KeyCode::UpArrow, false);
    client->Frame();
    EXPECT_EQ(Input::GetAxis(Input::kHorizontal), 0.0f);
    EXPECT_EQ(Input::GetAxis(Input::kVertical), 0.0f);
    client->window().PostKey(KeyCode::D, false);
    client->Frame();
    EXPECT_EQ(Input::GetAxis(Input::kHorizontal), -1.0f);

    // The joystick writes the same axes; keys held still do not overwrite it each frame.
    Input::SetAxis(Input::kVertical, 0.5f);
    client->Frame();
    EXPECT_EQ(Input::GetAxis(Input::kVertical), 0.5f);

    client->window().PostKey(KeyCode::Escape, true);
    client->Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
}

}  // namespace

namespace {

// --- sound through the mixer, on SDL's silent device ----------------------------------------

TEST(MixerSound, VoicesKeepTheEngineClocksAndPositionalOnesFadeWithDistance) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<MixerAudioBackend> mixer = MixerAudioBackend::Open(error);
    if (!mixer) GTEST_SKIP() << error;
    World world;
    GameObject& eye = GameObject::Create("Main Camera");
    eye.tag = "MainCamera";
    eye.AddComponent<Camera>();

    const AudioClip clip = AudioClips::CreateSilent("window_test_beep", 0.5f, 22050);
    const VoiceId once = mixer->Play(clip, {});
    const VoiceId loop = mixer->Play(clip, {.loop = true});
    EXPECT_TRUE(mixer->IsPlaying(once));
    mixer->Advance(0.3f);
    EXPECT_NEAR(mixer->PlaybackTime(once), 0.3f, 1e-4);
    mixer->Advance(0.3f);
    EXPECT_FALSE(mixer->IsPlaying(once));  // played through
    EXPECT_TRUE(mixer->IsPlaying(loop));
    EXPECT_NEAR(mixer->PlaybackTime(loop), 0.1f, 1e-4);
    mixer->SetMuted(loop, true);
    mixer->Stop(loop);
    EXPECT_FALSE(mixer->IsPlaying(loop));
    EXPECT_EQ(mixer->Play(AudioClip{}, {}), 0u);  // the empty clip plays nothing

    EXPECT_EQ(MixerAudioBackend::Attenuation({0, 0, 10}), 1.0f);
    EXPECT_NEAR(MixerAudioBackend::Attenuation({0, 0, 60}), 0.5f, 1e-4);
    EXPECT_EQ(MixerAudioBackend::Attenuation({0, 0, 200}), 0.0f);
    // More voices than channels: the extra ones keep their clocks, silently.
    std::vector<VoiceId> many;
    for (int i = 0; i < MixerAudioBackend::kChannels + 8; ++i)
        many.push_back(mixer->Play(clip, {.position = Vector3{0, 0, 5}}));
    for (VoiceId v : many) EXPECT_TRUE(mixer->IsPlaying(v));
}

}  // namespace

namespace {

// --- the real main menu in the window -------------------------------------------------------

TEST(WindowGame, TheMainMenusPlayButtonShowsItsTextAndAClickOnItStartsAMatch) {
    REQUIRE_DISPLAY();
    FreshPlayer player("vexlings_window");
    engine::Log::SetStderr(false);
    MatchRunner runner(RunnerOptions{.progressEvery = 0});  // a first run: the tutorial is played through
    ASSERT_TRUE(runner.Boot());
    std::string error;
    // Upright, as the phone it is laid out for.
    std::unique_ptr<DesktopClient> client = DesktopClient::Open(
        runner.world(),
        DesktopOptions{.window = {.width = kHeight, .height = kWidth, .vsync = false}, .realTime = false},
        error);
    ASSERT_TRUE(client) << error;
    client->Frame();

    const std::string play = "MainMenu/Menu/ButtonPlay";
    GameObject* button = UIDriver::Find(play);
    ASSERT_NE(button, nullptr);
    const auto corners = RectTransformOf(*button)->GetWorldCorners();
    const Rect rect = Rect::MinMax(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
    client->Draw();
    const RgbaImage image = client->window().ReadPixels();
    // The label's light letters on the button, gathered round its middle.
    const auto light = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    const int onButton = CountIn(image, rect, light);
    EXPECT_GT(onButton, 30);
    const Rect middleHalf(rect.x + rect.width * 0.25f, rect.y, rect.width * 0.5f, rect.height);
    EXPECT_GT(CountIn(image, middleHalf, light), onButton * 7 / 10);

    ASSERT_EQ(GameManager::instance->currentGameMode, GameModes::Idle);
    const Vector2 middle = rect.center();

    client->window().PostMouseButton(middle, true);
    client->Frame();
    client->window().PostMouseButton(middle, false);
    client->Frame();
    // The first play of a program start goes through the chest-tap screen, which lets the player go
    // after a few seconds; then the match is on.
    ASSERT_NE(CheckTouch::instance, nullptr);
    EXPECT_TRUE(CheckTouch::instance->gameObject().activeInHierarchy());
    client->loop().RunFor(CheckTouch::kMaxSeconds + 2);
    EXPECT_EQ(GameManager::instance->currentGameMode, GameModes::GamePlay);
    client.reset();
    engine::Log::SetStderr(true);
}

}  // namespace

namespace {

// --- the main menu at every window shape ------------------------------------------------------

Rect ScreenRectOf(const GameObject& object) {
    const auto corners = RectTransformOf(object)->GetWorldCorners();
    return Rect::MinMax(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
}

bool IsOrIsBelow(const GameObject* object, const GameObject& ancestor) {
    for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

// Every shown control of the main menu lies inside the window, the buttons are what a click on their
// middle reaches, and the play button's label is drawn.
void ExpectMainMenuFits(DesktopClient& client) {
    const auto w = static_cast<float>(client.window().width());
    const auto h = static_cast<float>(client.window().height());
    SCOPED_TRACE(std::to_string(client.window().width()) + "x" + std::to_string(client.window().height()));
    const char* const controls[] = {
        "MainMenu/Menu/ButtonPlay",    "MainMenu/Menu/ButtonArena",      "MainMenu/Menu/ButtonShop",
        "MainMenu/Menu/ButtonOptions", "MainMenu/Menu/ButtonRate",       "MainMenu/Menu/ButtonNextWorld",
        "MainMenu/Menu/HeroList",      "MainMenu/Menu/Multiplier/Video", "MainMenu/TopPanel/Money",
        "MainMenu/TopPanel/Level",
    };
    int shown = 0;
    for (const char* path : controls) {
        SCOPED_TRACE(path);
        GameObject* control = UIDriver::Find(path);
        ASSERT_NE(control, nullptr);
        if (!control->activeInHierarchy()) continue;
        ++shown;
        const Rect rect = ScreenRectOf(*control);
        EXPECT_GE(rect.xMin(), -0.5f);
        EXPECT_GE(rect.yMin(), -0.5f);
        EXPECT_LE(rect.xMax(), w + 0.5f);
        EXPECT_LE(rect.yMax(), h + 0.5f);
        if (control->GetComponent<Button>()) {
            const Graphic* hit = client.ui().RaycastTopmost(rect.center());
            EXPECT_TRUE(hit && IsOrIsBelow(&hit->gameObject(), *control))
                << "covered by " << (hit ? hit->gameObject().name : std::string("nothing"));
        }
    }
    EXPECT_GE(shown, 8);
    client.Draw();
    const RgbaImage image = client.window().ReadPixels();
    const auto light = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    EXPECT_GT(CountIn(image, ScreenRectOf(*UIDriver::Find("MainMenu/Menu/ButtonPlay")), light), 10);
}

TEST(WindowGame, TheMainMenuFitsUprightWideAndResizedWindowsAndPlayStaysClickable) {
    REQUIRE_DISPLAY();
    FreshPlayer player("vexlings_window");
    engine::Log::SetStderr(false);
    MatchRunner runner(RunnerOptions{.progressEvery = 0});
    ASSERT_TRUE(runner.Boot());
    const auto open = [&runner](int width, int height) {
        std::string error;
        std::unique_ptr<DesktopClient> client = DesktopClient::Open(
            runner.world(),
            DesktopOptions{.window = {.width = width, .height = height, .vsync = false}, .realTime = false},
            error);
        EXPECT_TRUE(client) << error;
        if (client) client->Frame();
        return client;
    };

    // No size asked: upright, as the phone the menus are laid out for.
    std::unique_ptr<DesktopClient> client = open(0, 0);
    ASSERT_TRUE(client);
    EXPECT_NEAR(static_cast<float>(client->window().width()) / static_cast<float>(client->window().height()),
                9.0f / 16.0f, 0.01f);
    ExpectMainMenuFits(*client);
    client.reset();
    client = open(kHeight, kWidth);
    ASSERT_TRUE(client);
    ExpectMainMenuFits(*client);
    client.reset();

    // Wide, then dragged upright.
    client = open(kWidth, kHeight);
    ASSERT_TRUE(client);
    ExpectMainMenuFits(*client);
    client->window().RequestSize(kHeight, kWidth);
    for (int i = 0; i < 100 && client->window().height() != kWidth; ++i) client->Frame();
    ASSERT_EQ(client->window().width(), kHeight);
    client->Frame();
    ExpectMainMenuFits(*client);

    // A click on play's middle reaches it: the chest-tap screen comes up in front of the run (on the
    // first play since the program started), or the run starts.
    ASSERT_EQ(GameManager::instance->currentGameMode, GameModes::Idle);
    const Vector2 middle = ScreenRectOf(*UIDriver::Find("MainMenu/Menu/ButtonPlay")).center();
    client->window().PostMouseButton(middle, true);
    client->Frame();
    client->window().PostMouseButton(middle, false);
    client->Frame();
    EXPECT_TRUE((CheckTouch::instance && CheckTouch::instance->gameObject().activeInHierarchy()) ||
                GameManager::instance->currentGameMode == GameModes::GamePlay);
    client.reset();
    engine::Log::SetStderr(true);
}

TEST(WindowGame, AFirstLaunchInTheWindowWaitsAtTheNoticeUntilThePlayerAcceptsIt) {
    REQUIRE_DISPLAY();
    FreshPlayer player("vexlings_window");
    engine::Log::SetStderr(false);
    std::unique_ptr<DesktopClient> client;
    std::string error;
    int frames = 0;
    bool dataBeforeAccept = false;
    const auto accept = [] { return ScreenRectOf(*UIDriver::Find(ScreenPilot::kNoticeAccept)).center(); };
    MatchRunner runner(RunnerOptions{
        .progressEvery = 0, .playTutorial = false, .acceptNotice = false, .bootFrame = [&] {
            if (!client)
                client = DesktopClient::Open(
                    *World::current(),
                    DesktopOptions{.window = {.width = kHeight, .height = kWidth, .vsync = false},
                                   .realTime = false},
                    error);
            if (!client) return false;
            // A person reads for a while, then clicks Accept.
            if (++frames == 60) {
                dataBeforeAccept = DataLoader::Instance() != nullptr;
                EXPECT_TRUE(UIDriver::CanPress(ScreenPilot::kNoticeAccept));
                client->window().PostMouseButton(accept(), true);
            }
            if (frames == 61) client->window().PostMouseButton(accept(), false);
            return client->Frame();
        }});
    ASSERT_TRUE(runner.Boot()) << error;
    EXPECT_GT(frames, 61);
    EXPECT_FALSE(dataBeforeAccept) << "the game went on before the notice was answered";
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_TRUE(GameManager::instance->isTutorialNow);  // a first run, left to the player
    client.reset();
    engine::Log::SetStderr(true);
}

}  // namespace

namespace {

// Counts what the application tells its components.
class PauseLog : public Component {
public:
    std::vector<bool> pauses;
    int quits = 0;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationQuit() override { ++quits; }
};

TEST_F(WindowClient, MinimisingPausesTheGameAndClosingQuitsIt) {
    auto& log = GameObject::Create("Listener").AddComponent<PauseLog>();
    client->Frame();
    const int before = Time::frameCount();

    client->window().PostMinimized(true);
    EXPECT_TRUE(client->Frame());
    EXPECT_TRUE(client->Frame());
    EXPECT_EQ(log.pauses, std::vector<bool>{true});
    EXPECT_EQ(Time::frameCount(), before);  // no frame runs while it is down

    client->window().PostMinimized(false);
    EXPECT_TRUE(client->Frame());
    EXPECT_EQ(log.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(Time::frameCount(), before + 1);

    client->window().PostClose();
    EXPECT_FALSE(client->Frame());
    EXPECT_EQ(log.quits, 1);
}

}  // namespace
