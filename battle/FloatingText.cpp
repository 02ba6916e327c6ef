/*
 * Shows an amount that drifts upwards and fades, then removes its object. Start places the text
 * and takes over its colour; from then on Update lowers the alpha in color, copies it to the text
 * and uses it to decide when to end.
 */
#include "battle/FloatingText.h"

#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(FloatingText);

void FloatingText::Fields(engine::FieldVisitor& v) {
    v.Field("textMesh", textMesh);
    v.Field("coinSprite", coinSprite);
    v.Field("appearanceSound", appearanceSound);
}

void FloatingText::SetText(std::string text) {
    text_ = std::move(text);
    if (engine::TextMesh* mesh = textMesh.get()) mesh->text = text_;
}

void FloatingText::Start() {
    if (appearanceSound && SoundManager::Instance) SoundManager::Instance->PlaySound(appearanceSound);
    if (engine::TextMesh* mesh = textMesh.get()) {
        // The fade starts from the text's own alpha, so a text at 0.5 lasts half a second.
        color = mesh->color;
        engine::Transform& t = mesh->transform();
        t.SetPosition(transform().position() + engine::Vector3{0, kTextLift, 0});
        t.SetRotation(engine::Quaternion::Euler({kTextTilt, 0, 0}));
    }
}

void FloatingText::Update() {
    const float dt = engine::Time::deltaTime();
    transform().Translate({0, kRiseSpeed * dt, 0});
    // Without a text of its own the amount still fades on the same clock.
    color.a -= dt;
    if (engine::TextMesh* mesh = textMesh.get()) mesh->color.a = color.a;
    if (engine::Renderer* coin = coinSprite.get()) {
        engine::Material& look = coin->material();
        // The coin loses the same amount per frame from its own alpha, but only the alpha in color
        // ends the object.
        look.color.a -= dt;
    }
    if (color.a <= 0) engine::Destroy(gameObject());
}
