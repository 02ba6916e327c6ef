/*
 * A squad member entering the trigger leads to PickUp, which marks the box as taken, counts it
 * with the manager, pays or records it by kind, and removes it.
 */
#include "battle/MoneyBox.h"

#include "engine/ParticleSystem.h"

#include "battle/MoneyBoxManager.h"
#include "battle/MoneyCoinManager.h"
#include "battle/NewSurvivor.h"
#include "battle/PickupEffects.h"
#include "data/DataLoader.h"
#include "engine/Collider.h"
#include "engine/Object.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(MoneyBox);

void MoneyBox::Fields(engine::FieldVisitor& v) {
    v.Field("isBigCoin", isBigCoin);
    v.Field("complete", complete);
    v.Field("pickUpFx", pickUpFx);
}

void MoneyBox::OnTriggerEnter(engine::Collider& other) {
    if (!complete && other.gameObject().CompareTag(NewSurvivor::kSurvivorTag)) PickUp();
}

void MoneyBox::PickUp() {
    if (complete) return;
    // The flag is set before anything is paid, so another contact before the object is gone cannot
    // pay again.
    complete = true;
    DataLoader* loader = DataLoader::Instance();
    if (MoneyBoxManager* manager = MoneyBoxManager::instance) manager->pickedBoxes += 1;
    if (isBigCoin) {
        const double coin = MoneyCoinManager::instance ? MoneyCoinManager::instance->coinMoney : 0.0;
        // With a coin worth 5, a multiplier of 2 and a bonus of 1.5, the box pays 5 * 10 * 2 * 1.5
        // = 150.
        const double amount = coin * kBigCoinWorth * (loader ? loader->moneyMultiplier : 1) *
                              static_cast<double>(Pickups::IncomeBonus());
        if (loader) loader->UpdateInGameMoneyCounter(amount);
        Pickups::ShowAmount(transform().position(), amount);
    } else if (loader) {
        loader->SavePickedMoneyBox(transform().position());
    }
    Pickups::ReleaseFx(pickUpFx);
    engine::Destroy(gameObject());
}
