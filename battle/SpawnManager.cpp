/*
 * Decides when cages fall, on which marker, and which hero they hold. StartGame and the
 * self-renewing DropCage both go through OneMoreDrop, which picks a marker evenly among the
 * suitable ones and has it spawn. Each cage raises the game's newSurvivorsLeft, which SquadFull
 * adds to the living squad to hold back later drops. Hero choice is separate: DrawOpenedTemplate
 * serves both cages and parachutes. Markers must be registered before StartGame, or its batch
 * finds no place.
 */
#include "battle/SpawnManager.h"

#include <string>

#include "battle/CameraTarget.h"
#include "battle/NewSurvivor.h"
#include "battle/SurvivorSpawn.h"
#include "battle/TableIndex.h"
#include "battle/WeightedDraw.h"
#include "data/DataLoader.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"

VEXLINGS_COMPONENT(SpawnManager);

using engine::Vector3;

namespace {

// Without a game manager nothing is counted.
void CountCage(int change) {
    if (GameManager* game = GameManager::instance) game->newSurvivorsLeft += change;
}

}  // namespace

void CRSB::Fields(engine::FieldVisitor& v) {
    v.Field("values", values);
}

void SpawnManager::Fields(engine::FieldVisitor& v) {
    v.Field("countRecumbentSurvivorsByLevel", countRecumbentSurvivorsByLevel);
    v.Field("dropDelay", dropDelay);
    v.Field("survivors", survivors);
    v.Field("chances", chances);
    v.Field("parashuteTemplate", parashuteTemplate);
    v.Field("cameraTarget", cameraTarget);
    v.Field("parashuteStartHeight", parashuteStartHeight);
    v.Field("minDistance", minDistance);
    v.Field("maxSquadForDrops", maxSquadForDrops);
    v.Field("maxLaterDrops", maxLaterDrops);
}

// --- lifecycle ------------------------------------------------------------------------------------

void SpawnManager::Awake() {
    ClaimInstance(instance);
    CheckContent();
}

void SpawnManager::CheckContent() {
    const std::string who = "SpawnManager on " + gameObject().name + ": ";
    if (chances.size() != survivors.size()) {
        engine::Log::Error(who + std::to_string(chances.size()) + " cage weights for " +
                           std::to_string(survivors.size()) + " cage templates; missing weights are 0");
        // This pads or cuts: 3 weights for 5 templates gain two zeros, and 6 weights lose the
        // last. Afterwards an index drawn from chances also fits survivors.
        chances.resize(survivors.size(), 0);
    }
    for (std::size_t i = 0; i < survivors.size(); ++i)
        if (!survivors[i]) engine::Log::Error(who + "cage template " + std::to_string(i) + " is missing");
    if (!parashuteTemplate) engine::Log::Error(who + "no parachute template; the booster drops nothing");
}

void SpawnManager::Start() {
    if (!cameraTarget) {
        if (CameraTarget* centre = engine::FindObjectOfType<CameraTarget>(true))
            cameraTarget = &centre->transform();
    }
}

// --- the match's drops ----------------------------------------------------------------------------

void SpawnManager::StartGame() {
    // A drop still pending from an earlier start would otherwise run as a second chain beside the
    // new one.
    CancelInvoke(kDropCage);
    laterDrops = 0;
    if (dropDelay > 0) Invoke(kDropCage, &SpawnManager::DropCage, dropDelay);
    const int batch = StartBatchSize();
    // The start batch ignores maxSquadForDrops and does not count towards maxLaterDrops; only
    // DropCage looks at those.
    for (int i = 0; i < batch; ++i) OneMoreDrop();
}

int SpawnManager::StartBatchSize() const {
    const int world = CurrentWorld();
    const CRSB* row = AtWorld(countRecumbentSurvivorsByLevel, world);
    if (!row) {
        engine::Log::Warning("SpawnManager: no start cages for world " + std::to_string(world));
        return 0;
    }
    // A negative table entry means no cages.
    return std::max(0, AtLevel(row->values, PlayerLevel(), 0));
}

void SpawnManager::StopIt() {
    CancelInvoke(kDropCage);
}

void SpawnManager::Reset() {
    // Until markers register again, OneMoreDrop finds no candidates and only logs.
    survivorSpawns.clear();
}

void SpawnManager::DropCage() {
    // A full squad skips this drop without using up one of maxLaterDrops; the chain goes on, so
    // the squad is checked again after dropDelay.
    if (!SquadFull()) {
        OneMoreDrop();
        ++laterDrops;
    }
    // With a limit of 3, the third counted drop returns here and books no further call.
    if (maxLaterDrops > 0 && laterDrops >= maxLaterDrops) return;
    if (dropDelay > 0) Invoke(kDropCage, &SpawnManager::DropCage, dropDelay);
}

bool SpawnManager::SquadFull() const {
    const GameManager* game = GameManager::instance;
    if (maxSquadForDrops <= 0 || !game) return false;
    // With a limit of 8, five survivors and three cages already count as full.
    return static_cast<int>(game->survivors.size()) + game->newSurvivorsLeft >= maxSquadForDrops;
}

void SpawnManager::PruneSpawns() {
    // Both marker loops dereference the entries unchecked, so they must call this first.
    std::erase_if(survivorSpawns, [](const engine::Ref<SurvivorSpawn>& point) { return !point; });
}

void SpawnManager::OneMoreDrop() {
    PruneSpawns();
    // Without a camera target, distances are measured from the world origin.
    const Vector3 centre = cameraTarget ? cameraTarget->position() : Vector3{};
    std::vector<SurvivorSpawn*> candidates;
    for (const auto& ref : survivorSpawns) {
        SurvivorSpawn* point = ref.get();
        // The comparison is strict: at the default 20, a marker exactly 20 away is left out.
        if (point->isReady() && Vector3::Distance(point->transform().position(), centre) > minDistance)
            candidates.push_back(point);
    }
    if (candidates.empty()) {
        engine::Log::Error(kNoCagePlace);
        return;
    }
    // The upper bound is exclusive, so three candidates give an index from 0 to 2.
    SurvivorSpawn* chosen =
        candidates[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
    chosen->Spawn();
    // A marker that found no template to drop holds no cage: nothing was added to the map.
    if (chosen->newSurvivor) CountCage(1);
}

void SpawnManager::TutorialDrop() {
    PruneSpawns();
    for (const auto& ref : survivorSpawns) {
        // Takes the first marker with world number 0 or below, checking neither readiness nor
        // distance.
        if (ref->worldNumber > 0) continue;
        ref->Spawn();
        break;
    }
    // The tutorial waits for this count to go back down, so it rises even without a marker.
    CountCage(1);
}

void SpawnManager::OneMoreParashute() {
    const engine::GameObject* original = parashuteTemplate.get();
    if (!original) {
        engine::Log::Error("OneMoreParashute: no parachute template");
        return;
    }
    const Vector3 centre = cameraTarget ? cameraTarget->position() : Vector3{};
    // The start height is an absolute y; the height of the squad centre is not added.
    engine::Instantiate(*original, {centre.x, parashuteStartHeight, centre.z},
                        engine::Quaternion::identity());
}

// --- hero draw ------------------------------------------------------------------------------------

int SpawnManager::GetNumRandSurv() const {
    return WeightedDraw(chances);
}

std::optional<std::size_t> SpawnManager::DrawOpenedTemplate() {
    // Excluded templates keep a zero instead of being removed, so the drawn index fits survivors
    // directly. With chances 5, 3, 2 and the second hero not opened, the weights are 5, 0, 2 and
    // the first is drawn 5 times in 7.
    std::vector<int> weights(survivors.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < survivors.size(); ++i) {
        const NewSurvivor* cage = survivors[i].get();
        // chances is public and may have changed since CheckContent, so its length is checked
        // again.
        const int weight = i < chances.size() ? chances[i] : 0;
        if (!cage || weight <= 0 || !DataLoader::playerData.IsHeroOpened(cage->heroType)) continue;
        weights[i] = weight;
        any = true;
    }
    // Stops before a draw over nothing but zeros.
    if (!any) {
        engine::Log::Error("SpawnManager: no opened hero has a cage with a weight; nothing is dropped");
        return std::nullopt;
    }
    return static_cast<std::size_t>(WeightedDraw(weights));
}

NewSurvivor* SpawnManager::GetNewSurvivor() {
    const auto index = DrawOpenedTemplate();
    return index ? survivors[*index].get() : nullptr;
}

std::optional<HeroType> SpawnManager::GetRandomSurvivorType() {
    const auto index = DrawOpenedTemplate();
    if (!index) return std::nullopt;
    // Missing templates got no weight above, so the drawn one can be dereferenced.
    return survivors[*index]->heroType;
}
