/*
 * Checks that sprite lists, materials and animator controllers load from JSON, and that faulty
 * entries are named in the log while good ones still load. The fixture gives each test an empty
 * folder and emptied registries; a test writes files there, loads the folder, then uses the assets
 * through widgets, renderers or an animator. The registries are shared by the whole process, so
 * they are reset after each test. The last test uses no folder of its own and expects the default
 * World's lists to load without a single log line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/Animator.h"
#include "engine/Font.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/World.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class UIAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("vexlings-ui-assets-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, since stray files would
        // be loaded along with the test's own.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Sprites::Clear();
        Materials::Clear();
        Fonts::Clear();
        AnimatorControllers::Clear();  // the shipped controllers would shadow the test's own
    }
    void TearDown() override {
        fs::remove_all(dir);
        // Reset, unlike Clear, lets the lists load again on their next use, so later tests do not
        // find them empty.
        Sprites::Reset();
        Materials::Reset();
        Fonts::Reset();
        AnimatorControllers::Reset();
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // loader opens it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    fs::path dir;
    World world;
};

TEST_F(UIAssets, SpriteListsLoadAndBadEntriesAreNamed) {
    Write("a.json", R"({"sprites": [
        {"name": "Coin", "size": [64, 48], "texture": "ui/atlas.png"},
        {"size": [1, 1]},
        {"name": "Cup", "size": [-1, 2]},
        {"name": "Star"}
    ]})");
    Write("b.json", R"({"sprites": [{"name": "Coin", "size": [1, 1]})");  // cut short
    // A bare list is accepted as well as an object with a `sprites` key.
    Write("c.json", R"([{"name": "Coin", "size": [2, 2]}, {"name": "Hat"}])");
    LogCapture log;
    // Coin, Star and Hat. The nameless entry and the negative size are refused, the cut-off file
    // adds nothing, and the second Coin is a repeat. Star shows that the size may be left out.
    EXPECT_EQ(Sprites::LoadDirectory(dir), 3u);
    // Entries are counted from 0, so entry 1 is the second in the file.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "a.json entry 1 has no name"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sprite 'Cup'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "b.json is not valid JSON"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "repeats sprite 'Coin'"));

    Sprite coin = Sprites::Get("Coin");
    // Depends on a.json being read before c.json.
    EXPECT_EQ(coin.size, (Vector2{64, 48}));  // the first listing wins
    EXPECT_EQ(coin.texture, "ui/atlas.png");
    EXPECT_TRUE(Sprites::Has("Hat"));

    log.Clear();
    EXPECT_TRUE(Sprites::Get("Crown").empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Sprite 'Crown'"));
    EXPECT_TRUE(Sprites::Get("").empty());  // "no picture" is not worth a warning
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(UIAssets, WidgetFieldsResolveAssetNamesAndNameTheMisfits) {
    // Registered directly, so no file is needed; the size is what SetNativeSize uses below.
    Sprites::Register({"Coin", "", {64, 64}});
    auto& image = GameObject::Create("Icon").AddComponent<Image>();
    auto good = nlohmann::json::parse(R"({"sprite": "Coin", "color": "#FF000080", "fillAmount": 3})");
    // The path given here serves to name the source in error messages, as the second load checks.
    FieldVisitor load = FieldVisitor::ForLoad(good, nullptr, "templates/Icon.json");
    image.Fields(load);
    EXPECT_EQ(image.sprite.name, "Coin");
    // The last two hex digits are alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(image.color.a, 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);  // clamped
    image.SetNativeSize();
    EXPECT_EQ(image.rectTransform().sizeDelta(), (Vector2{64, 64}));

    LogCapture log;
    auto bad = nlohmann::json::parse(R"({"sprite": "Crown", "color": "red"})");
    FieldVisitor loadBad = FieldVisitor::ForLoad(bad, nullptr, "templates/Icon.json");
    // Loads into the same image on purpose: its earlier values show whether a refused field was
    // left alone.
    image.Fields(loadBad);
    EXPECT_EQ(image.sprite.name, "Coin");  // a misfit keeps the old value
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sprite 'Crown' is not in the sprite list"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "templates/Icon.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "colour"));
}

TEST_F(UIAssets, OwnMaterialsAreCopiesAndSharedOnesAreShared) {
    Write("m.json", R"({"shaders": ["Unlit/Texture", "Transparent/Diffuse"],
        "materials": [{"name": "Wall", "shader": "Unlit/Texture", "color": [1, 1, 1]},
                      {"name": "Ghost", "shader": "Missing/Shader"}]})");
    LogCapture log;
    // Only Wall counts. Ghost names a shader that the list above does not have and is refused.
    EXPECT_EQ(Materials::LoadDirectory(dir), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "material 'Ghost'"));

    GameObject& a = GameObject::Create("Wall A");
    auto& first = a.AddComponent<MeshRenderer>();
    auto& second = GameObject::Create("Wall B").AddComponent<MeshRenderer>();
    first.SetSharedMaterial(Materials::Get("Wall"));
    second.SetSharedMaterial(Materials::Get("Wall"));

    // Fading one wall changes that wall only.
    first.material().shader = Shader::Find("Transparent/Diffuse");
    first.material().color = Color::white() * 0.5f;
    EXPECT_EQ(first.sharedMaterial()->name, "Wall (Instance)");
    EXPECT_EQ(second.sharedMaterial()->color, Color::white());
    EXPECT_EQ(second.sharedMaterial()->shader.name, "Unlit/Texture");
    EXPECT_EQ(&first.material(), first.sharedMaterial().get());  // copied once

    // A clone shares the original's current material until it asks for its own.
    GameObject& copy = Instantiate(a);
    auto* cloned = copy.GetComponent<MeshRenderer>();
    // Compares pointers: cloning a renderer does not copy its material.
    EXPECT_EQ(cloned->sharedMaterial(), first.sharedMaterial());
    // This call makes the clone's own copy; writing through sharedMaterial() instead would have
    // turned the original red too.
    cloned->material().color = Color::red();
    EXPECT_EQ(first.material().color, Color::white() * 0.5f);

    // The opposite case: writing through the shared pointer changes the registered material, and
    // with it whatever else uses it.
    second.sharedMaterial()->color = Color::black();
    EXPECT_EQ(Materials::Get("Wall")->color, Color::black());

    log.Clear();
    // A missing shader comes back as an empty value with a warning, not as null.
    EXPECT_TRUE(Shader::Find("Legacy/Nothing").empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Shader 'Legacy/Nothing'"));
    // A renderer without materials gets a fresh default one of its own.
    auto& bare = GameObject::Create("Bare").AddComponent<MeshRenderer>();
    EXPECT_EQ(bare.material().name, "Default-Material (Instance)");
}

TEST_F(UIAssets, ControllersLoadFromTheirFolderByFileName) {
    Write("Zombie.json", R"({"parameters": [{"name": "Run", "type": "Bool"}], "states": ["Idle"]})");
    Write("Broken.json", R"({"parameters": [{"name": "Run"}]})");
    LogCapture log;
    // Only Zombie loads. The controller's name is the file name without its extension, as the file
    // itself holds none.
    EXPECT_EQ(AnimatorControllers::LoadDirectory(dir), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.json"));
    auto& animator = GameObject::Create("Zombie").AddComponent<Animator>();
    animator.SetController(AnimatorControllers::Get("Zombie"));
    EXPECT_TRUE(animator.HasParameter("Run"));
    // Unlike sprites and shaders, an unknown controller gives null, so callers must check for it.
    EXPECT_EQ(AnimatorControllers::Get("Nope"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Nope'"));
}

}  // namespace

namespace {

TEST(ShippedAssets, TheGamesAssetListsLoadWithoutErrors) {
    World world;
    // Drops whatever earlier tests left, so the lists really are read again while the log is being
    // captured.
    Sprites::Reset();
    Materials::Reset();
    Fonts::Reset();
    AnimatorControllers::Reset();
    LogCapture log;
    // The answers are ignored: the calls are there because the first lookup after a Reset loads
    // the list.
    Sprites::Has("");
    Materials::Has("");
    Fonts::Has("");
    AnimatorControllers::Has("");
    // Any line fails the test, whatever its level, and its text becomes the failure message.
    for (const LogLine& line : log.lines()) ADD_FAILURE() << line.text;
    // Guards against passing on nothing: a list that was never read would log no errors either.
    EXPECT_TRUE(Materials::HasShader("Unlit/Texture"));
    Sprites::Reset();
    Materials::Reset();
    Fonts::Reset();
    AnimatorControllers::Reset();
}

}  // namespace
