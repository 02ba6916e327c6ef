// The first-run tutorial: the walk and its one cage, the frozen hint and its countdown, the fight
// that waits for its wave, and the reward.
#include <optional>
#include <string>
#include <vector>

#include "battle/NewSurvivorPointer.h"
#include "battle/SpawnManager.h"
#include "data/SaveManager.h"
#include "engine/Button.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "flow/Tutorial.h"
#include "tests/flow/FlowFixture.h"

namespace {

using engine::Vector3;

// Eases its object onto `target` each frame after standing still for a few, as the camera's target
// follows a squad just placed once its survivors have settled.
class Glide : public engine::Component {
public:
    Vector3 target;
    int stillFrames = 5;
    void Update() override {
        if (stillFrames-- > 0) return;
        transform().SetPosition(Vector3::Lerp(transform().position(), target, 0.2f));
    }
};

class TutorialTest : public FlowFixture {
protected:
    // The controller in its first-run world, and the tutorial with a hint button and a squad centre
    // the test moves by hand; with `glideFrom`, the centre starts that far off and eases onto the
    // squad's place first.
    Tutorial& MakeTutorial(std::optional<Vector3> glideFrom = std::nullopt) {
        engine::GameObject::Create("SpawnManager").AddComponent<SpawnManager>();
        game = &MakeGame();
        centre = &engine::GameObject::Create("Centre").transform();
        const Vector3 place = game->tutorialStartPoint ? kTutorialMarker : Vector3{};
        centre->SetPosition(place + glideFrom.value_or(Vector3{}));
        if (glideFrom) centre->gameObject().AddComponent<Glide>().target = place;

        engine::GameObject& object = engine::GameObject::Create("Tutorial");
        object.SetActive(false);
        Tutorial& tutorial = object.AddComponent<Tutorial>();
        engine::GameObject& button = engine::GameObject::Create("ButtonOk");
        button.transform().SetParent(&object.transform());
        ok = &button.AddComponent<engine::Button>();
        engine::GameObject& label = engine::GameObject::Create("Text");
        label.transform().SetParent(&button.transform());
        text = &label.AddComponent<engine::Text>();
        button.SetActive(false);
        tutorial.buttonOK = ok;
        tutorial.cameraTarget = centre;
        engine::GameObject& pointerObject = engine::GameObject::Create("Pointer");
        pointerObject.SetActive(false);  // only its distance matters here
        pointer = &pointerObject.AddComponent<NewSurvivorPointer>();
        pointer->showDistance = kPointerDistance;
        tutorial.survivorPointer = pointer;
        object.SetActive(true);
        Frames(3);
        EXPECT_TRUE(tutorial.tutorPrepared);
        // A centre placed at once has rested long enough after half a second, and the walk begins.
        for (int i = 0; i < 60 && !glideFrom && tutorial.tutorialStage < 0; ++i) Frames(1);
        if (!glideFrom) {
            EXPECT_EQ(tutorial.tutorialStage, 0);
        }
        return tutorial;
    }

    // Moves the squad centre by `step` per frame until `distance` more is walked.
    void Walk(float distance, float step = 0.1f) {
        for (float walked = 0; walked < distance; walked += step) {
            centre->SetPosition(centre->position() + Vector3{step, 0, 0});
            Frames(1);
        }
        Frames(1);
    }

    // Frames until the hint's countdown is over; returns each text the button showed, in order.
    std::vector<std::string> CountDown(const Tutorial& tutorial) {
        std::vector<std::string> shown;
        for (int i = 0; i < 600 && !tutorial.okReady(); ++i) {
            Frames(1);
            if (ok->gameObject().activeSelf() && (shown.empty() || shown.back() != text->text)) {
                shown.push_back(text->text);
                EXPECT_EQ(ok->interactable, text->text == "Ok") << "at " << text->text;
            }
        }
        return shown;
    }

    static constexpr float kPointerDistance = 20;
    GameManager* game = nullptr;
    NewSurvivorPointer* pointer = nullptr;
    engine::Transform* centre = nullptr;
    engine::Button* ok = nullptr;
    engine::Text* text = nullptr;
};

TEST_F(TutorialTest, StandingStillWaitsAndTheWalkDropsExactlyOneCage) {
    Tutorial& tutorial = MakeTutorial();
    ASSERT_EQ(tutorial.tutorialStage, 0) << "the squad stands at the tutorial start";

    Frames(120);
    EXPECT_EQ(tutorial.tutorialStage, 0);
    EXPECT_FLOAT_EQ(tutorial.movedDistance, 0);
    EXPECT_EQ(game->newSurvivorsLeft, 0);

    Walk(0.36f, 0.04f);
    EXPECT_TRUE(tutorial.vexlingSpawned);
    EXPECT_EQ(game->newSurvivorsLeft, 1);

    Walk(6.0f);  // the rest of the walk drops nothing more
    EXPECT_EQ(tutorial.tutorialStage, 0);
    EXPECT_EQ(game->newSurvivorsLeft, 1);

    Walk(1.0f);
    EXPECT_EQ(tutorial.tutorialStage, 1) << "past the walk the wave comes";
}

TEST_F(TutorialTest, TheHintFreezesTheGameAndItsOkOpensOnlyAfterTheCountdown) {
    Tutorial& tutorial = MakeTutorial();
    Walk(7.2f);
    ASSERT_EQ(tutorial.tutorialStage, 1);
    EXPECT_TRUE(tutorial.hintUp());

    const std::vector<std::string> shown = CountDown(tutorial);
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "Ok"}));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f) << "the game stands while the hint is up";
    EXPECT_FLOAT_EQ(text->color.a, 1.0f) << "the text is opaque again";

    // No zombie is alive, but the stage stays until the hint is closed: one hint at a time.
    Frames(30);
    EXPECT_EQ(tutorial.tutorialStage, 1);

    ok->onClick.Invoke();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(ok->gameObject().activeSelf());
    Frames(1);
    EXPECT_EQ(tutorial.tutorialStage, 2) << "an empty wave ends the fight once its hint is closed";
    EXPECT_TRUE(tutorial.hintUp()) << "the find hint is on its way";
}

TEST_F(TutorialTest, TheFightWaitsForTheLastZombie) {
    Tutorial& tutorial = MakeTutorial();
    Walk(7.2f);
    CountDown(tutorial);
    ZombieHuman& zombie = Zombie(10);
    ok->onClick.Invoke();
    Frames(10);
    EXPECT_EQ(tutorial.tutorialStage, 1);
    zombie.TakeDamage(zombie.countHealth + 1);
    Frames(2);
    EXPECT_EQ(tutorial.tutorialStage, 2);
}

TEST_F(TutorialTest, ThePointerShowsEverywhereWhileSearchingAndTheRewardIsSaved) {
    Tutorial& tutorial = MakeTutorial();
    const double coins = DataLoader::playerData.money;
    Walk(7.2f);
    CountDown(tutorial);
    ok->onClick.Invoke();
    Frames(2);
    ASSERT_EQ(tutorial.tutorialStage, 2);
    CountDown(tutorial);
    EXPECT_EQ(pointer->showDistance, Tutorial::kPointerEverywhere) << "the pointer shows at any distance";
    ok->onClick.Invoke();
    Frames(3);
    EXPECT_EQ(pointer->showDistance, kPointerDistance) << "back at its own distance";

    EXPECT_EQ(Tutorial::instance, nullptr) << "the tutorial's object is gone";
    ASSERT_GE(loader->levelExperience.size(), 2u);
    EXPECT_EQ(DataLoader::playerData.experience, loader->levelExperience[1]);
    EXPECT_EQ(loader->GetCurrentPlayerLevel(), 2);
    EXPECT_EQ(DataLoader::playerData.money, coins + Tutorial::kRewardCoins);
    SaveData stored;
    ASSERT_TRUE(SaveManager::Load(StaticConstants::PlayerSaveDataPath(), stored));
    EXPECT_EQ(stored.experience, loader->levelExperience[1]);
    EXPECT_EQ(stored.money, coins + Tutorial::kRewardCoins);
    EXPECT_FALSE(game->isTutorialNow);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(StaticConstants::TutorialCompleted));
}

TEST_F(TutorialTest, TheCentreGlidingOntoThePlacedSquadIsNoWalk) {
    Tutorial& tutorial = MakeTutorial(Vector3{0, 0, 3});
    EXPECT_EQ(tutorial.tutorialStage, -1) << "still gliding";
    Frames(120);
    ASSERT_EQ(tutorial.tutorialStage, 0);
    EXPECT_LT(tutorial.movedDistance, 0.05f);  // the last of the glide, far below a step
    EXPECT_FALSE(tutorial.vexlingSpawned);
    EXPECT_EQ(game->newSurvivorsLeft, 0);

    engine::Destroy(*centre->gameObject().GetComponent<Glide>());
    Walk(0.36f, 0.04f);
    EXPECT_TRUE(tutorial.vexlingSpawned);
}

TEST_F(TutorialTest, WithoutAStartMarkerTheSquadAtTheOriginStillStartsTheWalk) {
    engine::LogCapture log;
    // A first-run world without its tutorial marker: the squad is placed at the origin.
    engine::SceneManager::RegisterScene("World1", [](engine::Scene&) { Marker("Start", {100, 0, 0}, 1); });
    Tutorial& tutorial = MakeTutorial();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, GameManager::kNoStartPlace));
    EXPECT_EQ(tutorial.tutorialStage, 0);
}

}  // namespace
