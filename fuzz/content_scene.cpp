// Fuzzes the scene builder with arbitrary documents: whatever the content, building the scene, one
// frame and tearing the World down never crash, hang or leak. Layouts, references, template copies
// and every field kind are reached through a local component.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ContentLoader.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace {

// Element type of the rows list, so a document can reach a list of records with an object
// reference nested inside each one. It is a plain struct, and its Fields is not an override.
struct FuzzRow {
    int count = 0;
    engine::Ref<engine::Transform> where;
    void Fields(engine::FieldVisitor& v) {
        v.Field("count", count);
        v.Field("where", where);
    }
};

// Holds one field per kind the scene builder can fill: scalars of several widths, vectors, a fixed
// array, a list of records and references to a component and to an object.
class FuzzPart : public engine::Component {
public:
    bool flag = false;
    std::uint8_t small = 0;
    long long big = 0;
    double real = 0;
    std::string text;
    engine::Vector3 point;
    engine::Quaternion turn;
    engine::LayerMask mask;
    std::array<float, 3> triple{};
    std::vector<FuzzRow> rows;
    engine::Ref<FuzzPart> other;
    engine::Ref<engine::GameObject> object;

    void Fields(engine::FieldVisitor& v) override {
        v.Field("flag", flag);
        v.Field("small", small);
        v.Field("big", big);
        v.Field("real", real);
        v.Field("text", text);
        v.Field("point", point);
        v.Field("turn", turn);
        v.Field("mask", mask);
        v.Field("triple", triple);
        v.Field("rows", rows);
        v.Field("other", other);
        v.Field("object", object);
    }
    void Update() override {
        // The document decides what other points to. It may be empty or name this very part, and
        // both cases are skipped, so only another part's position is read.
        if (other && other.get() != this) transform().LookAt(other->transform().position());
    }
};
VEXLINGS_COMPONENT(FuzzPart);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetStderr(false);
    // The last two arguments mean no callback and no exceptions, so malformed text comes back as a
    // discarded value and the run ends before a World is built.
    nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return 0;
    engine::World world;
    engine::GameObject& tmpl = engine::Templates::Create("Part");
    tmpl.AddComponent<FuzzPart>();
    engine::Templates::CreateChild(tmpl, "Child");
    world.BeginBatch();
    engine::ContentLoader::BuildScene(world, document, engine::SceneManager::GetActiveScene(), "fuzz.json");
    world.EndBatch();
    // One frame of a sixtieth of a second runs after the batch is closed. The World is a local, so
    // its teardown follows on return.
    world.Step(1.0 / 60.0);
    return 0;
}
