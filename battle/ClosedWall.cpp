/*
 * Removes a level barrier once the player has reached its level, and labels it with the
 * requirement otherwise. Start runs the level check, finds the text's renderer, fills in the text
 * and then tilts it; Check and UpdateText can each be called again later on their own.
 */
#include "battle/ClosedWall.h"

#include <string>

#include "data/DataLoader.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "services/LanguageManager.h"

VEXLINGS_COMPONENT(ClosedWall);

void ClosedWall::Fields(engine::FieldVisitor& v) {
    v.Field("levelText", levelText);
    v.Field("canvasRect", canvasRect);
    v.Field("levelRequired", levelRequired);
    v.Field("rotateTextRuntime", rotateTextRuntime);
}

void ClosedWall::Start() {
    if (const DataLoader* loader = DataLoader::Instance()) Check(loader->GetCurrentPlayerLevel());
    // The renderer has to be known before UpdateText runs, because that hands it the font's
    // material.
    if (engine::TextMesh* text = levelText.get()) meshRenderer = text->GetComponent<engine::Renderer>();
    UpdateText();
    if (engine::Transform* holder = canvasRect.get(); holder && rotateTextRuntime) {
        holder->SetRotation(engine::Quaternion::identity());
        holder->Rotate({kTextTilt, 0, 0});
    }
}

void ClosedWall::Check(int currentLevel) {
    if (currentLevel >= levelRequired) engine::Destroy(gameObject());
}

void ClosedWall::UpdateText() {
    engine::TextMesh* text = levelText.get();
    const LanguageManager* language = LanguageManager::instance;
    if (!text || !language) return;
    text->text = language->ReachLevelText(levelRequired);
    text->font = language->currentLanguage().font;
    // Glyphs are drawn through the font's own material, so a new font needs its material on the
    // renderer too.
    if (engine::Renderer* renderer = meshRenderer.get())
        if (auto material = text->font.GetMaterial()) renderer->SetSharedMaterial(material);
}
