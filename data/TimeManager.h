// The trusted clock's shared state. Every feature that depends on the date reads
// the two statics; the clock component that refreshes them (daytime servers or
// the device clock, and the one-second tick) builds on this class.
#pragma once

#include "data/DateTime.h"

struct SaveData;

class TimeManager {
public:
    // Current date and time, local time zone. MinValue: no time known.
    static inline DateTime currentTime{};
    // The last refresh obtained a time.
    static inline bool gotDateTime = false;

    static DateTime CurrentDateTime() { return currentTime; }

    // Called by the save record when its first-enter date is unset. Fills it with
    // currentTime once the clock has a date and logs "First enter date: <date>";
    // a record that already has a date keeps it. Until the clock component
    // waits for the date itself, a call without a date does nothing and the
    // record asks again on the next start-up.
    static void SetFirstEnterDate(SaveData& saveData);
};
