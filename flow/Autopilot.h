// Autopilot: the player of headless runs. Between frames it looks at the battle around the squad
// centre and moves its thumb on the on-screen joystick: towards the nearest pickup (caged survivors,
// coins, the money box) that no zombie stands next to, along the navigation mesh, away from zombies
// that come close, never into a wall. It presses the booster buttons a player would: kill-all when a
// crowd closes in, a new survivor when the squad is down to kSmallSquad, speed when cornered. It decides
// every kDecisionPeriod game seconds and holds the stick in between. The thumb slides to a new deflection at
// kThumbSpeed, as a finger does, rather than jumping: survivors start walking only once their move point has
// moved for a few physics ticks.
//
// The thumb presses the floating joystick through the UI pointer routing, as a finger does, when
// the joystick is on screen; otherwise (a build or a mode without the joystick panel) it publishes
// the virtual axes the joystick would publish. Either way the squad's move point follows the stick.
//
// Everything it reads is scene state and game time, visited in list order, so a run is the same
// for the same seed.
#pragma once

#include <optional>
#include <vector>

#include "data/SaveData.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/UIDriver.h"
#include "engine/UIInput.h"

namespace engine {
class Transform;
}
class AbilityButton;
class GameManager;
class JoystickF;

class Autopilot {
public:
    // --- tuning ---
    static constexpr float kDecisionPeriod = 0.2f;  // game seconds between two decisions
    static constexpr int kDirections = 16;          // candidate headings, evenly spread
    static constexpr float kLookAhead = 4.0f;       // units a heading is probed ahead of the squad
    static constexpr float kDangerRadius = 3.5f;    // zombies nearer than this to a probe repel it
    static constexpr float kGoalWeight = 1.0f;
    static constexpr float kDangerWeight = 3.0f;
    static constexpr float kBlockedPenalty = 4.0f;        // a heading into a wall or off the walkable ground
    static constexpr float kKeepWeight = 0.15f;           // small pull to the last heading, against dithering
    static constexpr float kGoalReached = 1.0f;           // a pickup this near is being picked up
    static constexpr float kGoalRefresh = 1.0f;           // seconds between two choices of the goal
    static constexpr float kGoalPatience = 8.0f;          // seconds without 1 unit of progress: give up
    static constexpr float kGoalShunned = 30.0f;          // seconds a given-up pickup is ignored
    static constexpr float kStickReach = 0.98f;           // full deflection, kept inside the ring
    static constexpr float kThumbSpeed = 6.0f;            // deflection per game second the thumb slides
    static constexpr double kJoystickSearchPeriod = 1.0;  // real seconds between looks for a joystick
    // Boosters: kill-all against a crowd, a new survivor for a small squad, speed to get away.
    static constexpr int kCrowd = 10;                   // zombies near the squad that make a crowd
    static constexpr float kCrowdRadius = 9.0f;         // "near the squad" for the crowd
    static constexpr int kSmallSquad = 2;               // a squad this small calls for another survivor
    static constexpr float kBoosterPause = 3.0f;        // game seconds between two boosters
    static constexpr double kButtonSearchPeriod = 2.0;  // real seconds between looks for booster buttons
    static constexpr float kEscortDistance = 4.0f;      // units behind the driving car the squad keeps
    static constexpr float kHalted = 0.05f;             // units per decision below which the squad stands
    static constexpr float kNudgeDegrees = 10.0f;       // the thumb's shift when the squad has halted

    // Between two frames: looks at the battle and moves the thumb.
    void Tick();
    // Lifts the thumb and forgets the goals (end of a match).
    void Release();

    // The stick the thumb holds: x along world x, y along world z; zero when released.
    engine::Vector2 stick() const { return stick_; }
    // The deflection the thumb is sliding to.
    engine::Vector2 aim() const { return aim_; }
    // The pickup it is heading for.
    std::optional<engine::Vector3> goal() const { return goal_; }
    // Whether the last stick went through the on-screen joystick (false: straight to the axes).
    bool pressingJoystick() const { return pressing_; }

    // The ranked car mode's goal: the nearest canister while the squad carries less than the tank
    // lacks, then the car; once the car drives, a spot behind it within its pulling range.
    static std::optional<engine::Vector3> ArenaGoal(engine::Vector3 centre);

    // The heading with the best score at `centre`: a unit vector on the ground, or zero to stand.
    // `waypoint` is the next point on the way to the goal, if any; `threats` the zombies' positions.
    static engine::Vector3 ChooseHeading(engine::Vector3 centre, std::optional<engine::Vector3> waypoint,
                                         const std::vector<engine::Vector3>& threats,
                                         engine::Vector3 lastHeading);

private:
    struct Pickup {
        engine::Ref<engine::Transform> transform;
        engine::Vector3 position;
    };
    struct Shunned {
        engine::Vector3 position;
        double until;
    };
    // A walk on the navigation mesh from the squad centre to a pickup, as a path search found it.
    struct Walk {
        engine::Vector3 from, to;
        bool found = false;
        std::vector<engine::Vector3> corners;
    };

    void Decide(const GameManager& game, double now);
    std::vector<Pickup> Pickups() const;
    void ChooseGoal(engine::Vector3 centre, const std::vector<engine::Vector3>& threats, double now);
    // Fires the booster the battle calls for, if its button is ready.
    void UseBoosters(const GameManager& game, engine::Vector3 centre,
                     const std::vector<engine::Vector3>& threats, double now);
    AbilityButton* ReadyButton(BoosterType type);
    std::optional<engine::Vector3> Waypoint(engine::Vector3 centre) const;
    static std::optional<engine::Vector3> TutorialGoal();
    bool IsShunned(engine::Vector3 position, double now) const;
    void Press(engine::Vector2 stick);
    JoystickF* VisibleJoystick();

    engine::Vector2 stick_;
    engine::Vector2 aim_;
    engine::Vector3 heading_;
    engine::Vector3 lastCentre_;   // the squad centre at the last decision
    float nudge_ = kNudgeDegrees;  // alternates in sign
    double nextDecision_ = 0;

    std::optional<engine::Vector3> goal_;
    engine::Ref<engine::Transform> goalRef_;  // the pickup itself; stale once it is picked up
    double nextGoalChoice_ = 0;
    double progressDeadline_ = 0;  // give up the goal when this passes without progress
    float bestGoalDistance_ = 0;
    std::vector<Shunned> shunned_;
    std::optional<Walk> walk_;  // the walk to the goal chosen in this decision, if it was chosen in it

    std::vector<engine::Ref<AbilityButton>> buttons_;  // the HUD's booster buttons, once found
    double nextButtonSearch_ = 0;
    double nextBooster_ = 0;

    engine::Ref<JoystickF> joystick_;  // the one of the main menu, once found
    double nextJoystickSearch_ = 0;
    engine::UIInput ui_;
    engine::UIDriver hints_{[](double) {}};  // presses the tutorial's OK (no waiting involved)
    bool pressing_ = false;                  // the thumb is down on the joystick
    engine::Vector2 thumbHome_;              // where it went down, in screen pixels
    engine::Vector2 thumbAt_;                // where it is now, in screen pixels
    engine::Vector2 thumbStick_;             // the stick it stands for
};
