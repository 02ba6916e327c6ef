#include "flow/Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "battle/AbilityButton.h"
#include "battle/CameraTarget.h"
#include "battle/CarControll.h"
#include "battle/FuelCanister.h"
#include "battle/JoystickF.h"
#include "battle/NewSurvivor.h"
#include "battle/SurvivorHuman.h"
#include "battle/WavesManager.h"
#include "battle/ZombieHuman.h"
#include "battle/ZombiesSpawn.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Input.h"
#include "engine/LayerMask.h"
#include "engine/NavMesh.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "flow/ScreenPilot.h"
#include "flow/TransformParentManager.h"
#include "flow/Tutorial.h"

namespace {

using engine::Vector2;
using engine::Vector3;

float Flat(Vector3 a, Vector3 b) {
    return Vector2::Distance({a.x, a.z}, {b.x, b.z});
}

Vector3 FlatDirection(Vector3 from, Vector3 to) {
    Vector3 d{to.x - from.x, 0.0f, to.z - from.z};
    const float length = d.magnitude();
    return length > 1e-4f ? d / length : Vector3{};
}

// How close the zombies come to `at`: the sum over those within the danger radius of
// (1 - distance / radius) squared, so one zombie at the squad's feet outweighs several far off.
float Danger(Vector3 at, const std::vector<Vector3>& threats) {
    // Most zombies are far off: a squared distance well beyond the radius rules them out without the
    // square root. The margin keeps every zombie the exact distance could count.
    constexpr float kFarSquared = Autopilot::kDangerRadius * Autopilot::kDangerRadius * 1.001f;
    float danger = 0;
    for (const Vector3& zombie : threats) {
        const float dx = at.x - zombie.x, dz = at.z - zombie.z;
        if (dx * dx + dz * dz > kFarSquared) continue;
        const float d = Flat(at, zombie);
        if (d >= Autopilot::kDangerRadius) continue;
        const float closeness = 1.0f - d / Autopilot::kDangerRadius;
        danger += closeness * closeness;
    }
    return danger;
}

// The candidate headings, evenly spread round the compass, worked out once.
const std::array<Vector3, Autopilot::kDirections>& Headings() {
    static const std::array<Vector3, Autopilot::kDirections> headings = [] {
        std::array<Vector3, Autopilot::kDirections> all{};
        for (int i = 0; i < Autopilot::kDirections; ++i) {
            const float angle = 2.0f * engine::Mathf::PI * static_cast<float>(i) / Autopilot::kDirections;
            all[static_cast<std::size_t>(i)] = {std::sin(angle), 0.0f, std::cos(angle)};
        }
        return all;
    }();
    return headings;
}

// A heading is blocked when the ground ahead is not walkable or scenery stands in the way.
bool Blocked(Vector3 centre, Vector3 heading) {
    const Vector3 probe = centre + heading * Autopilot::kLookAhead;
    engine::NavMeshHit hit;
    if (!engine::NavMesh::SamplePosition(probe, hit, 1.0f)) return true;
    if (Flat(hit.position, probe) > 0.75f) return true;
    static const int scenery = engine::LayerMask::GetMask({"Default"});
    const Vector3 eye = centre + Vector3{0.0f, 0.5f, 0.0f};
    return engine::Physics::Raycast(eye, heading, Autopilot::kLookAhead, scenery,
                                    engine::QueryTriggerInteraction::Ignore);
}

}  // namespace

void Autopilot::Tick() {
    // A tutorial hint freezes the game until its OK is pressed, as soon as it can be.
    if (const Tutorial* tutorial = Tutorial::instance; tutorial && tutorial->hintUp()) {
        Press({});
        if (tutorial->okReady()) hints_.Press(ScreenPilot::kTutorialOk);
        return;
    }
    const GameManager* game = GameManager::instance;
    if (!game || game->survivors.empty()) {
        Press({});
        return;
    }
    const double now = engine::Time::timeAsDouble();
    if (now >= nextDecision_) {
        nextDecision_ = now + kDecisionPeriod;
        Decide(*game, now);
    }
    const Vector2 towards = aim_ - stick_;
    const float slide = kThumbSpeed * engine::Time::deltaTime();
    stick_ = towards.magnitude() <= slide ? aim_ : stick_ + towards.normalized() * slide;
    Press(stick_);
}

void Autopilot::Release() {
    stick_ = aim_ = {};
    heading_ = {};
    goal_.reset();
    goalRef_ = {};
    shunned_.clear();
    nextDecision_ = nextGoalChoice_ = 0;
    Press({});
}

void Autopilot::Decide(const GameManager& game, double now) {
    if (!game.cameraTarget) return;
    const Vector3 centre = game.cameraTarget->transform().position();
    walk_.reset();

    std::vector<Vector3> threats;
    threats.reserve(game.zombies.size());
    for (const auto& ref : game.zombies)
        // A sleeping guard does not chase: it is no reason to keep away from what it guards.
        if (const ZombieHuman* zombie = ref.get(); zombie && zombie->isActive)
            threats.push_back(zombie->transform().position());

    if (game.currentGameMode == GameModes::Arena) {
        goal_ = ArenaGoal(centre);
        goalRef_ = {};
    } else {
        ChooseGoal(centre, threats, now);
        if (!goal_ && game.isTutorialNow) goal_ = TutorialGoal();
    }
    UseBoosters(game, centre, threats, now);
    heading_ = ChooseHeading(centre, Waypoint(centre), threats, heading_);
    // Survivors follow the move point only while it or they move: a squad that came to a halt under
    // a thumb held still would wait for ever. A player's thumb shifts a little; so does this one.
    // The tutorial's first steps start from a squad at rest, as the car's guard does.
    if ((game.currentGameMode == GameModes::Arena || game.isTutorialNow) && heading_.magnitude() > 0 &&
        Flat(centre, lastCentre_) < kHalted) {
        nudge_ = -nudge_;
        heading_ = engine::Quaternion::AngleAxis(nudge_, Vector3::up()) * heading_;
    }
    lastCentre_ = centre;
    aim_ = Vector2{heading_.x, heading_.z} * kStickReach;
}

Vector3 Autopilot::ChooseHeading(Vector3 centre, std::optional<Vector3> waypoint,
                                 const std::vector<Vector3>& threats, Vector3 lastHeading) {
    // Without a goal, only a zombie within reach of some probe is a reason to walk.
    const bool threatened = std::any_of(threats.begin(), threats.end(), [&](const Vector3& zombie) {
        return Flat(centre, zombie) < kDangerRadius + kLookAhead;
    });
    if (!waypoint && !threatened) return {};
    const Vector3 towards = waypoint ? FlatDirection(centre, *waypoint) : Vector3{};
    // Danger is probed halfway and at the full look-ahead, so a heading that brushes past a zombie
    // pays for it; standing still pays twice the danger where the squad is, and makes no progress.
    struct Candidate {
        float score;  // before the probe for walls
        int index;
    };
    const auto& headings = Headings();
    std::array<Candidate, kDirections> candidates{};
    for (int i = 0; i < kDirections; ++i) {
        const Vector3& heading = headings[static_cast<std::size_t>(i)];
        float score = -kDangerWeight * (Danger(centre + heading * (kLookAhead / 2), threats) +
                                        Danger(centre + heading * kLookAhead, threats));
        if (waypoint) score += kGoalWeight * Vector3::Dot(heading, towards);
        score += kKeepWeight * Vector3::Dot(heading, lastHeading);
        candidates[static_cast<std::size_t>(i)] = {score, i};
    }
    // The best heading after the wall penalty, the first in compass order among equals, and only if
    // it beats standing still. The probes for walls are the costly part: the candidates are probed
    // best first, and the search stops at the first that cannot reach the best found.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    float bestScore = -2.0f * kDangerWeight * Danger(centre, threats);
    int bestIndex = -1;  // standing still
    for (const Candidate& c : candidates) {
        if (c.score < bestScore || (c.score == bestScore && (bestIndex < 0 || c.index > bestIndex))) break;
        const float score = Blocked(centre, headings[static_cast<std::size_t>(c.index)])
                                ? c.score - kBlockedPenalty
                                : c.score;
        if (score > bestScore || (score == bestScore && bestIndex >= 0 && c.index < bestIndex)) {
            bestScore = score;
            bestIndex = c.index;
        }
    }
    return bestIndex < 0 ? Vector3{} : headings[static_cast<std::size_t>(bestIndex)];
}

std::vector<Autopilot::Pickup> Autopilot::Pickups() const {
    std::vector<Pickup> found;
    for (NewSurvivor* cage : engine::FindObjectsOfType<NewSurvivor>())
        found.push_back({&cage->transform(), cage->transform().position()});
    // Coins and money boxes are placed under their container of the main scene.
    if (engine::Transform* money = TransformParentManager::MoneyBox()) {
        for (int i = 0; i < money->childCount(); ++i) {
            engine::Transform* pickup = money->GetChild(i);
            if (pickup && pickup->gameObject().activeInHierarchy())
                found.push_back({pickup, pickup->position()});
        }
    }
    return found;
}

void Autopilot::ChooseGoal(Vector3 centre, const std::vector<Vector3>& threats, double now) {
    std::erase_if(shunned_, [now](const Shunned& s) { return s.until <= now; });
    if (goal_) {
        if (const engine::Transform* at = goalRef_.get()) {
            goal_ = at->position();
        } else {  // picked up, or gone: look for the next one at once
            goal_.reset();
            nextGoalChoice_ = now;
        }
    }
    if (goal_) {
        const float distance = Flat(centre, *goal_);
        if (distance < bestGoalDistance_ - 1.0f) {
            bestGoalDistance_ = distance;
            progressDeadline_ = now + kGoalPatience;
        } else if (now >= progressDeadline_) {
            shunned_.push_back({*goal_, now + kGoalShunned});
            goal_.reset();
            nextGoalChoice_ = now;
        }
    }
    if (now < nextGoalChoice_) return;
    nextGoalChoice_ = now + kGoalRefresh;

    // The nearest pickup by the length of the walk there (straight distance when no walk is found).
    const Pickup* nearest = nullptr;
    float nearestLength = std::numeric_limits<float>::max();
    Walk walk;
    std::vector<Vector3> corners;
    const std::vector<Pickup> pickups = Pickups();
    for (const Pickup& pickup : pickups) {
        if (IsShunned(pickup.position, now)) continue;
        // Not worth walking into the zombies for.
        if (Danger(pickup.position, threats) > 0) continue;
        float length = Flat(centre, pickup.position);
        const bool found = engine::NavMesh::CalculatePath(centre, pickup.position, corners);
        if (found) {
            length = 0;
            for (std::size_t i = 1; i < corners.size(); ++i) length += Flat(corners[i - 1], corners[i]);
        }
        if (length < nearestLength) {
            nearestLength = length;
            nearest = &pickup;
            walk.found = found;
            walk.corners.swap(corners);
        }
    }
    if (!nearest) {
        goal_.reset();
        goalRef_ = {};
        return;
    }
    if (!goal_ || nearest->transform.id() != goalRef_.id()) {
        bestGoalDistance_ = Flat(centre, nearest->position);
        progressDeadline_ = now + kGoalPatience;
    }
    goal_ = nearest->position;
    goalRef_ = nearest->transform;
    walk.from = centre;
    walk.to = nearest->position;
    walk_ = std::move(walk);
}

std::optional<Vector3> Autopilot::ArenaGoal(Vector3 centre) {
    const CarControll* car = CarControll::instance;
    if (!car) return std::nullopt;
    const Vector3 at = car->transform().position();
    if (car->fuel >= car->fuelCapacity) return at - car->transform().forward() * kEscortDistance;
    if (car->fuel + CarControll::countGasInHands < car->fuelCapacity) {
        const FuelCanister* nearest = nullptr;
        float nearestDistance = std::numeric_limits<float>::max();
        for (const FuelCanister* canister : engine::FindObjectsOfType<FuelCanister>()) {
            const float d = Flat(centre, canister->transform().position());
            if (!canister->isEmpty && d < nearestDistance) {
                nearestDistance = d;
                nearest = canister;
            }
        }
        if (nearest) return nearest->transform().position();
    }
    return at;  // what the squad carries fills the tank, or no canister is left: deliver
}

// The tutorial asks for a walk before anything is on the map, and its wave comes from its own entry
// point: with nothing to pick up, the squad walks that way.
std::optional<Vector3> Autopilot::TutorialGoal() {
    const Tutorial* tutorial = Tutorial::instance;
    const WavesManager* waves = WavesManager::instance;
    if (!tutorial || tutorial->tutorialStage > 1 || !waves) return std::nullopt;
    for (const engine::Ref<ZombiesSpawn>& ref : waves->zombiesSpawns)
        if (const ZombiesSpawn* entry = ref.get(); entry && entry->worldNumber <= 0)
            return entry->transform().position();
    return std::nullopt;
}

std::optional<Vector3> Autopilot::Waypoint(Vector3 centre) const {
    if (!goal_) return std::nullopt;
    // The walk the goal was chosen by, when it was chosen just now, is the walk asked for here.
    std::vector<Vector3> own;
    const bool chosenNow = walk_ && walk_->from == centre && walk_->to == *goal_;
    const bool found = chosenNow ? walk_->found : engine::NavMesh::CalculatePath(centre, *goal_, own);
    if (found)
        for (const Vector3& corner : chosenNow ? walk_->corners : own)
            if (Flat(corner, centre) > kGoalReached) return corner;
    return goal_;
}

AbilityButton* Autopilot::ReadyButton(BoosterType type) {
    if (engine::Time::unscaledTimeAsDouble() >= nextButtonSearch_) {
        nextButtonSearch_ = engine::Time::unscaledTimeAsDouble() + kButtonSearchPeriod;
        buttons_.clear();
        for (AbilityButton* button : engine::FindObjectsOfType<AbilityButton>())
            buttons_.emplace_back(button);
    }
    for (const auto& ref : buttons_)
        if (AbilityButton* button = ref.get(); button && button->abilityType == type && button->IsReady())
            return button;
    return nullptr;
}

void Autopilot::UseBoosters(const GameManager& game, Vector3 centre, const std::vector<Vector3>& threats,
                            double now) {
    if (now < nextBooster_) return;
    const auto near = std::count_if(threats.begin(), threats.end(), [&](const Vector3& zombie) {
        return Flat(centre, zombie) < kCrowdRadius;
    });
    std::optional<BoosterType> wanted;
    if (near >= kCrowd)
        wanted = BoosterType::KillAll;
    else if (static_cast<int>(game.survivors.size()) <= kSmallSquad && !game.ParashuteDescending())
        wanted = BoosterType::NewSurvivor;
    else if (Danger(centre, threats) > 1.0f)
        wanted = BoosterType::IncSpeed;
    if (!wanted) return;
    AbilityButton* button = ReadyButton(*wanted);
    if (!button || !button->button) return;
    button->button->Press();
    nextBooster_ = now + kBoosterPause;
}

bool Autopilot::IsShunned(Vector3 position, double now) const {
    return std::any_of(shunned_.begin(), shunned_.end(), [&](const Shunned& s) {
        return s.until > now && Flat(s.position, position) < kGoalReached;
    });
}

JoystickF* Autopilot::VisibleJoystick() {
    JoystickF* joystick = joystick_.get();
    if (!joystick && engine::Time::unscaledTimeAsDouble() >= nextJoystickSearch_) {
        nextJoystickSearch_ = engine::Time::unscaledTimeAsDouble() + kJoystickSearchPeriod;
        joystick = engine::FindObjectOfType<JoystickF>(true);
        joystick_ = joystick;
    }
    return joystick && joystick->isActiveAndEnabled() && joystick->bgImage ? joystick : nullptr;
}

void Autopilot::Press(Vector2 stick) {
    if (stick.magnitude() < 1e-3f) {
        if (pressing_) ui_.PointerUp(thumbHome_);
        pressing_ = false;
        engine::Input::SetAxis(engine::Input::kHorizontal, 0.0f);
        engine::Input::SetAxis(engine::Input::kVertical, 0.0f);
        return;
    }
    JoystickF* joystick = pressing_ ? nullptr : VisibleJoystick();
    if (!pressing_ && joystick) {
        // Put the thumb down in the middle of the touch area, if nothing covers it there.
        const auto corners = engine::EnsureRectTransform(joystick->gameObject()).GetWorldCorners();
        const Vector2 home{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
        const engine::Graphic* top = ui_.RaycastTopmost(home);
        if (top && &top->gameObject() == &joystick->gameObject()) {
            thumbHome_ = thumbAt_ = home;
            thumbStick_ = {};
            ui_.PointerDown(home);
            pressing_ = true;
        }
    }
    if (pressing_) {
        // The ring stands where the thumb went down; an offset of one ring size is full deflection.
        JoystickF* held = VisibleJoystick();
        if (held && held->touchCounter > 0) {
            // A thumb held still sends no move, as a finger's doesn't: it stays on its pixel.
            if (stick == thumbStick_) return;
            thumbStick_ = stick;
            const auto ring = held->bgImage->rectTransform().GetWorldCorners();
            const Vector2 size{ring[2].x - ring[0].x, ring[2].y - ring[0].y};
            const Vector2 at{thumbHome_.x + stick.x * size.x, thumbHome_.y + stick.y * size.y};
            if (at != thumbAt_) ui_.PointerMove(at);
            thumbAt_ = at;
            return;
        }
        // The joystick went away under the thumb (the panel was hidden).
        ui_.PointerUp(thumbHome_);
        pressing_ = false;
    }
    engine::Input::SetAxis(engine::Input::kHorizontal, stick.x);
    engine::Input::SetAxis(engine::Input::kVertical, stick.y);
}
