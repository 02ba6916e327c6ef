/*
 * Turns the touch of an object tagged as a survivor into one payment: the amount goes to the
 * loader's match counter and is shown at the spot, and the burst is detached before the coin is
 * destroyed.
 */
#include "battle/MoneyCoin.h"

#include "engine/ParticleSystem.h"

#include "battle/MoneyCoinManager.h"
#include "battle/NewSurvivor.h"
#include "battle/PickupEffects.h"
#include "data/DataLoader.h"
#include "engine/Collider.h"
#include "engine/Object.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(MoneyCoin);

void MoneyCoin::Fields(engine::FieldVisitor& v) {
    v.Field("complete", complete);
    v.Field("pickUpFx", pickUpFx);
}

void MoneyCoin::OnTriggerEnter(engine::Collider& other) {
    if (!complete && other.gameObject().CompareTag(NewSurvivor::kSurvivorTag)) PickUp();
}

void MoneyCoin::PickUp() {
    if (complete) return;
    // Set before the payout, so a second touch finds it true and pays nothing.
    complete = true;
    DataLoader* loader = DataLoader::Instance();
    MoneyCoinManager* manager = MoneyCoinManager::instance;
    const double coin = manager ? manager->coinMoney : 0.0;
    if (manager) manager->pickedCoins += 1;
    // coinMoney already holds the multiplier: at level 1 with coinMultyplier 30, multiplier 2 and
    // bonus 1, 60 x 2 pays 120.
    const double amount =
        coin * (loader ? loader->moneyMultiplier : 1) * static_cast<double>(Pickups::IncomeBonus());
    if (loader) loader->UpdateInGameMoneyCounter(amount);
    Pickups::ShowAmount(transform().position(), amount);
    Pickups::ReleaseFx(pickUpFx);
    engine::Destroy(gameObject());
}
