/*
 * Awake stores this in instance, replacing whatever was there before.
 */
#include "menu/Menu.h"

void Economy::Awake() {
    instance = this;
}
