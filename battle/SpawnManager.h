// SpawnManager: the reinforcements of a match. Cages with new survivors (NewSurvivor) fall on the
// cage markers: a batch at play start, sized by world and player level, and then one more every
// dropDelay seconds until the match ends. It also sends a survivor down by parachute (Parashute)
// when the player fires the new-survivor booster.
//
// Who calls it: the game mode controller (StartGame at play start, StopIt at game over and reset,
// Reset when the world or arena is swapped), the tutorial (TutorialDrop), the booster button
// (OneMoreParashute), the cage markers (GetNewSurvivor, from SurvivorSpawn::Spawn) and the
// parachute (GetRandomSurvivorType).
//
// Which hero a cage holds is a weighted draw over `chances`, parallel to `survivors`, among the
// kinds the player has opened. Kinds not opened, or with no weight, never take part, so the draw
// always ends; when no opened kind has a weight nothing is dropped and a line says why.
//
// Arrays "by world" are indexed with the world number minus 1 and arrays "by level" with the
// player's level; a world outside the table drops no start batch, a level past either end reads
// the nearest entry.
//
// One instance, reached through `instance` (set in Awake). Cage markers register themselves before
// their first tick and are forgotten on Reset.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "data/SaveData.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class NewSurvivor;
class SurvivorSpawn;

// Per world: cages dropped at play start, by player level.
struct CRSB {
    std::vector<int> values;
    void Fields(engine::FieldVisitor& v);
};

class SpawnManager : public engine::Component {
public:
    static inline SpawnManager* instance = nullptr;

    // Name of the call scheduled by name.
    static constexpr std::string_view kDropCage = "DropCage";
    static constexpr const char* kNoCagePlace = "Compatible places for spawn NewSurvivor Not Found!";

    std::vector<engine::Ref<SurvivorSpawn>>
        survivorSpawns;                                // cage markers, registered before their first tick
    std::vector<CRSB> countRecumbentSurvivorsByLevel;  // by world: start batch by level
    float dropDelay = 20;                              // seconds between later drops; <= 0: none
    std::vector<engine::Ref<NewSurvivor>> survivors;   // cage templates, one per hero kind
    std::vector<int> chances;                          // weight of each cage template
    engine::Ref<engine::GameObject> parashuteTemplate;
    engine::Ref<engine::Transform> cameraTarget;  // squad centre; found in Start when not set
    float parashuteStartHeight = 15;
    float minDistance = 20;  // a cage falls only farther than this from the squad centre
    // Later drops wait while the squad and the cages on the map number this many; 0: no limit.
    // Without one a strong squad grows by a survivor every dropDelay for as long as it lives, and
    // its match never ends.
    int maxSquadForDrops = 0;
    // Later drops of one match, at most; 0: no limit. Reinforcements are a few, not a stream that
    // replaces every fallen survivor for as long as the match lasts.
    int maxLaterDrops = 0;
    int laterDrops = 0;  // later drops of this match so far

    void Awake() override;  // becomes `instance`, checks the templates
    void Start() override;  // finds the squad centre when the scene did not set it
    void Fields(engine::FieldVisitor& v) override;

    void StartGame();  // play start: the first batch of cages, then one more every dropDelay
    void StopIt();     // game over and reset: no more drops
    void Reset();      // world or arena swapped: forget the registered cage markers

    void DropCage();          // scheduled: one cage, and the next drop in dropDelay
    void OneMoreDrop();       // one cage on a free marker beyond minDistance
    void TutorialDrop();      // the tutorial's cage, on the first world-0 marker
    void OneMoreParashute();  // the booster: a survivor by parachute above the squad centre

    // The index of a cage template drawn by weight, ignoring whether its hero is opened.
    int GetNumRandSurv() const;
    // The cage template of an opened hero drawn by weight; nullptr (and a line) when none can be.
    NewSurvivor* GetNewSurvivor();
    // The hero kind of such a draw; nullopt (and a line) when none can be drawn.
    std::optional<HeroType> GetRandomSurvivorType();

private:
    // A weighted draw among the templates whose hero is opened and weighted, or nullopt.
    std::optional<std::size_t> DrawOpenedTemplate();
    void CheckContent();
    void PruneSpawns();
    int StartBatchSize() const;
    bool SquadFull() const;  // the squad and its cages reach maxSquadForDrops
};
