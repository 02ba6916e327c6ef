/*
 * Publishes itself as the shared instance in Awake, then builds the lists in Start; other menu
 * screens reach the pop-in through that instance.
 */
#include "menu/UIController.h"

#include "engine/Transform.h"
#include "engine/UIPopIn.h"

VEXLINGS_COMPONENT(UIController);

void ScrollContentControllers::CreateAllCells() {
    for (const auto* list : {&perkController, &achievementsController, &survivorsController, &dailyController,
                             &wantedListController})
        if (engine::ScrollPanel* panel = list->get()) panel->CreateCells();
}

void UIController::Awake() {
    ClaimInstance(instance);
}

void UIController::Start() {
    scrollControllers.CreateAllCells();
}

void UIController::Fields(engine::FieldVisitor& v) {
    v.Field("scrollControllers", scrollControllers);
}

void UIController::Scale(engine::Transform& transform) {
    // The routine belongs to this component, not to the object being scaled.
    StartCoroutine(engine::PopInScale(&transform));
}
