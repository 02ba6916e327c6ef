// How big a zombie is: big ones are never thrown by a clown.
#pragma once

#include <cstdint>

enum class ZombieSize : std::int32_t {
    Small = 0,
    Middle = 1,
    Big = 2,
};
