// Object templates: cloning trees with their field values, remapping references into the copy, and
// loading templates from content files, including damaged ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "tests/engine/TestWalker.h"

using namespace engine;

// Content files name components by type, and a name without a registration is reported as an
// unknown component type, as `NoSuchComponent` is below.
VEXLINGS_COMPONENT(TestWalker);

namespace {

class TemplateTest : public ::testing::Test {
protected:
    // Templates::Get finds its files under this content path; templates made with
    // Templates::Create need no file.
    World world{WorldOptions{.seed = 1, .contentPath = VEXLINGS_TEST_DATA "/engine/content"}};
};

TEST_F(TemplateTest, CloneRemapsReferencesInsideTheTreeAndSharesOutsideOnes) {
    GameObject& outside = GameObject::Create("outside");
    auto& outsider = outside.AddComponent<TestWalker>();
    GameObject& original = Templates::Create("Zombie");
    GameObject& model = Templates::CreateChild(original, "Model");
    auto& walker = original.AddComponent<TestWalker>();
    auto& inner = model.AddComponent<TestWalker>();
    // Values unlike the field defaults (1 and an empty list), so a copy that was merely
    // default-built would fail.
    walker.speed = 4;
    walker.steps = {1, 2};
    walker.model = model.transform();
    walker.shot = outside;
    // A reference inside a struct inside a list: remapping has to reach through Leg::Fields, not
    // just the component's own fields.
    walker.legs = {{"left", model.transform()}};
    inner.buddy = walker;     // child -> root: inside
    walker.buddy = outsider;  // outside: stays shared

    // Given a component, Instantiate copies the whole tree of its object and returns the matching
    // component of the copy.
    auto& copy = Instantiate(walker, {3, 0, 4}, Quaternion::identity());
    ASSERT_NE(&copy, &walker);
    Transform* copyModel = copy.transform().Find("Model");
    ASSERT_NE(copyModel, nullptr);
    EXPECT_EQ(copy.speed, 4);
    EXPECT_EQ(copy.steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(copy.model.get(), copyModel);
    EXPECT_EQ(copy.legs[0].foot.get(), copyModel);
    EXPECT_EQ(copy.shot.get(), &outside);
    EXPECT_EQ(copy.buddy.get(), &outsider);
    // The reference points up the tree, from child to root, and at a component instead of a
    // transform. It must lead to the copy's walker, not the template's.
    EXPECT_EQ(copyModel->gameObject().GetComponent<TestWalker>()->buddy.get(), &copy);
    // The template itself is untouched and never woken.
    EXPECT_EQ(walker.model.get(), &model.transform());
    // Awake counts its calls, so 0 proves that neither adding the component to a template nor
    // copying it woke the original.
    EXPECT_EQ(walker.awakes, 0);
    EXPECT_FALSE(copy.gameObject().isTemplate());
    EXPECT_EQ(copy.gameObject().scene(), &SceneManager::GetActiveScene());
}

TEST_F(TemplateTest, CopyIsWokenPlacedAndWiredUpAndKeepsTheTemplatesActivity) {
    GameObject& original = Templates::Create("Crate");
    GameObject& model = Templates::CreateChild(original, "Model");
    original.AddComponent<TestWalker>().model = model.transform();
    GameObject& parent = GameObject::Create("container");
    // The offset tells world from local placement. The copy is asked for at {1, 2, 3} in the
    // world, so its local position becomes {-9, 2, 3}; had the point been taken as local, Awake
    // would have seen {11, 2, 3}.
    parent.transform().SetLocalPosition({10, 0, 0});

    GameObject& copy = Instantiate(original, {1, 2, 3}, Quaternion::identity(), &parent.transform());
    auto* walker = copy.GetComponent<TestWalker>();
    EXPECT_EQ(walker->awakes, 1);
    EXPECT_EQ(walker->awakePosition, (Vector3{1, 2, 3}));
    // Awake sets this flag when `model` lies under its own transform, so it is true only if
    // references were remapped before waking.
    EXPECT_TRUE(walker->awakeModelInCopy);
    EXPECT_EQ(copy.transform().parent(), &parent.transform());

    // Switching the template off affects copies made from now on: they start inactive, and their
    // Awake waits.
    original.SetActive(false);
    GameObject& sleeping = Instantiate(original, Vector3{}, Quaternion::identity());
    EXPECT_FALSE(sleeping.activeSelf());
    EXPECT_EQ(sleeping.GetComponent<TestWalker>()->awakes, 0);
    // Awake runs inside the first activation, with no World step needed.
    sleeping.SetActive(true);
    EXPECT_EQ(sleeping.GetComponent<TestWalker>()->awakes, 1);
}

TEST_F(TemplateTest, ContentTemplateLoadsEveryFieldKind) {
    // Starts before the first Get, since the file is read then and complaints would be logged at
    // that point. The check further down accepts no line of any level.
    LogCapture capture;
    GameObject* walkerTemplate = Templates::Get("Walker");
    ASSERT_NE(walkerTemplate, nullptr);
    EXPECT_EQ(Templates::Get("Walker"), walkerTemplate) << "loaded once";
    EXPECT_TRUE(walkerTemplate->isTemplate());
    EXPECT_EQ(walkerTemplate->layer(), 8);
    auto* w = walkerTemplate->GetComponent<TestWalker>();
    ASSERT_NE(w, nullptr);
    // 2.5 has an exact float form, so plain equality is enough.
    EXPECT_EQ(w->speed, 2.5f);
    EXPECT_EQ(w->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w->mask.value, 6);
    // Enums are read from whole numbers; Jumping is 2.
    EXPECT_EQ(w->kind, WalkerKind::Jumping);
    EXPECT_EQ(w->label, "walker");
    EXPECT_EQ(w->model.get(), walkerTemplate->transform().Find("Model"));
    // A reference to another template leads to that template itself, the same object Get returns,
    // and not to a copy of it.
    EXPECT_EQ(w->shot.get(), Templates::Get("Shot"));
    ASSERT_EQ(w->legs.size(), 2u);
    EXPECT_EQ(w->legs[0].foot.get(), walkerTemplate->transform().Find("Model/Foot"));
    // A leg may have no foot: its reference stays empty, and the check below shows that nothing is
    // logged for it.
    EXPECT_FALSE(w->legs[1].foot);
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;

    GameObject& copy = Instantiate(*walkerTemplate, Vector3{}, Quaternion::identity());
    auto* c = copy.GetComponent<TestWalker>();
    EXPECT_EQ(c->model.get(), copy.transform().Find("Model"));
    EXPECT_EQ(c->shot.get(), Templates::Get("Shot")) << "asset references stay shared";
}

TEST_F(TemplateTest, DamagedContentNamesTheAssetAndKeepsDefaults) {
    struct Case {
        const char* name;
        // True where the fault lies in a field, key, component or reference: the rest of the
        // template still loads. False where the file as a whole or its name is unusable, and Get
        // returns null.
        bool loads;
        std::vector<std::string> lines;  // each must appear in some log line
    };
    const std::vector<Case> cases = {
        {"bad/WrongTypes",
         true,
         {"WrongTypes.json: GameObject: TestWalker: field 'speed': expected a number",
          "field 'steps': expected a whole number", "field 'kind': expected a whole number",
          "unknown field 'spede'", "unknown component type 'NoSuchComponent'",
          "'position': expected [x, y, z]", "unknown key 'colour'"}},
        {"bad/BadRef", true, {"no object with id 'nobody'", "unknown template 'Missing'"}},
        {"bad/Loop", true, {"Template 'bad/Loop' contains a copy of itself"}},
        {"bad/NotJson", false, {"NotJson.json: not valid JSON"}},
        {"bad/List", false, {"a template file must be one JSON object"}},
        {"bad/Nothing", false, {"Template 'bad/Nothing' not found"}},
        {"../scenes/Yard", false, {"is not a valid content name"}},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged for one asset cannot satisfy the next
        // one's expectations.
        LogCapture capture;
        GameObject* loaded = Templates::Get(c.name);
        EXPECT_EQ(loaded != nullptr, c.loads) << c.name;
        for (const std::string& line : c.lines) EXPECT_TRUE(capture.Contains(line)) << c.name << ": " << line;
        if (loaded && std::string(c.name) == "bad/WrongTypes") {
            auto* w = loaded->GetComponent<TestWalker>();
            // The default from the class, left in place because the value in the file was refused.
            EXPECT_EQ(w->speed, 1.0f);
            EXPECT_TRUE(w->steps.empty()) << "a list with one bad element is not half-loaded";
            // The class default is `default`, so this value came from the file: good fields load
            // even beside refused ones.
            EXPECT_EQ(w->label, "kept");
        }
    }
}

TEST_F(TemplateTest, ComponentsWithoutCopyConstructorAreLeftOutOfCopiesWithAnError) {
    struct Unique : Component {
        // The unique_ptr removes the implicit copy constructor, which makes the whole component
        // impossible to copy.
        std::unique_ptr<int> owned = std::make_unique<int>(1);
    };
    GameObject& original = Templates::Create("Holder");
    original.AddComponent<Unique>();
    original.AddComponent<TestWalker>();
    LogCapture capture;
    GameObject& copy = Instantiate(original, Vector3{}, Quaternion::identity());
    EXPECT_EQ(copy.GetComponent<Unique>(), nullptr);
    // Only the component that cannot be copied is dropped; the object and its other component
    // still come through.
    EXPECT_NE(copy.GetComponent<TestWalker>(), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot be copied"));
}

}  // namespace
