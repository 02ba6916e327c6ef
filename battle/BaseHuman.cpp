#include "battle/BaseHuman.h"

#include <cmath>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ParticleSystem.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(BaseHuman);

using engine::Quaternion;
using engine::Vector3;

namespace {

// The y of q.eulerAngles(), worked out alone: a fighter's turn needs only the yaws, and the other
// two angles cost as much again each.
float YawOf(Quaternion q) {
    const float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    const float radians =
        std::fabs(sinX) >= 0.9999f
            ? std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z))
            : std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    const float degrees = radians * engine::Mathf::Rad2Deg;
    return engine::Mathf::Repeat(degrees, 360.0f) >= 360.0f ? 0.0f : engine::Mathf::Repeat(degrees, 360.0f);
}

}  // namespace

void BaseHuman::Fields(engine::FieldVisitor& v) {
    v.Field("targetMove", targetMove);
    v.Field("targetRotation", targetRotation);
    v.Field("body", body);
    v.Field("animator", animator);
    v.Field("healthBar", healthBar);
    v.Field("countHealth", countHealth);
    v.Field("takeDamageFx", takeDamageFx);
    v.Field("deathSounds", deathSounds);
}

void BaseHuman::Awake() {
    maxCountHealth = countHealth;
    rigid = GetComponent<engine::Rigidbody>();
    if (engine::Transform* bar = healthBar.get()) bar->gameObject().SetActive(false);
}

void BaseHuman::Update() {
    TurnBody();
}

void BaseHuman::TurnBody() {
    isLookAtTarget = false;
    // Zombies never have a turn target: they leave before looking their body up.
    engine::Transform* target = targetRotation.get();
    if (!target) return;
    engine::Transform* visual = body.get();
    if (!visual) return;

    const engine::Transform& self = transform();
    Vector3 d = target->position() - self.position();
    // The cheap test first: reading the velocity asks the physics system, which is only needed for a
    // fighter turning to its own move point.
    if (targetRotation == targetMove) {
        const engine::Rigidbody* rb = rigid.get();
        if (rb && rb->velocity() == Vector3::zero()) d = -d;
    }

    // One walk up the parents gives the fighter's axes and yaw alike.
    const Quaternion own = self.rotation();
    float a = Vector3::Angle(d, own * Vector3::forward());
    if (Vector3::Angle(d, own * Vector3::right()) > 90.0f) a = -a;
    // `a` is measured from the fighter's own forward axis; the body's rotation is a world one, so the
    // fighter's own yaw is added back (an unturned fighter has yaw 0 and sees no difference).
    const float wanted = YawOf(own) + a;
    const float yaw = engine::Mathf::LerpAngle(YawOf(visual->rotation()), wanted, 0.5f);
    // A turn about the vertical alone: the Euler rotation with pitch and roll 0, without the two
    // turns by 0 it would multiply in.
    visual->SetRotation(Quaternion::AngleAxis(yaw, Vector3::up()));
    isLookAtTarget = std::fabs(engine::Mathf::DeltaAngle(yaw, wanted)) < kLookAtTolerance;
}

float BaseHuman::TakeDamage(float damage) {
    if (countHealth <= 0) return countHealth;
    countHealth -= damage;

    if (engine::Transform* bar = healthBar.get()) {
        CancelInvoke(kHideHpbar);
        bar->gameObject().SetActive(true);
        Invoke(kHideHpbar, &BaseHuman::HideHpbar, kHealthBarShowTime);
        engine::Vector3 scale = bar->localScale();
        scale.x = maxCountHealth > 0 ? countHealth / maxCountHealth : 0.0f;
        bar->SetLocalScale(scale);
    }
    if (damage > 0) {
        engine::ParticleSystem* fx = takeDamageFx.get();
        if (fx && !fx->isPlaying()) fx->Play();
    }
    return countHealth;
}

void BaseHuman::HideHpbar() {
    if (engine::Transform* bar = healthBar.get()) bar->gameObject().SetActive(false);
}

void BaseHuman::SetAnimatorBool(std::string_view name, bool value) {
    engine::Animator* model = animator.get();
    if (!model) return;
    const engine::AnimatorController* controller = model->runtimeAnimatorController();
    // Callers pass their named constants, so the name is nearly always the very same text.
    const bool sameName =
        (shown_.name.data() == name.data() && shown_.name.size() == name.size()) || shown_.name == name;
    const bool known = shown_.animator == animator.id() && shown_.controller == controller && sameName;
    if (known && shown_.value == value) return;
    if (known || model->GetBool(name) != value) model->SetBool(name, value);
    shown_ = {name, animator.id(), controller, value};
}
