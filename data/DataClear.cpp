/*
 * Empties the whole preference store on Start, without picking keys.
 */
#include "data/DataClear.h"

#include "engine/Fields.h"
#include "engine/PlayerPrefs.h"

VEXLINGS_COMPONENT(DataClear);

void DataClear::Start() {
    engine::PlayerPrefs::DeleteAll();
}
