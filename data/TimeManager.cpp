#include "data/TimeManager.h"

#include "data/SaveData.h"
#include "engine/Log.h"

void TimeManager::SetFirstEnterDate(SaveData& saveData) {
    if (!gotDateTime) return;
    if (!saveData.firstEnterDate.IsMinValue()) return;
    saveData.firstEnterDate = currentTime;
    engine::Log::Info("First enter date: " + currentTime.ToString());
}
