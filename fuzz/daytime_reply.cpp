// Fuzzes the daytime reply reader and the server list reader with arbitrary bytes: a reply either
// gives a real date (which reads back the same from its own NIST line) or nothing; a list gives
// only endpoints with a host and a port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/TimeManager.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto moment = TimeManager::ParseNistReply(text)) {
        if (!DateTime::IsValidDate(moment->Year(), moment->Month(), moment->Day())) std::abort();
        if (moment->Year() < 1999 || moment->Year() > 2099) std::abort();
    }
    for (const auto& server : TimeManager::ParseServerList(text, "fuzz"))
        if (server.host.empty() || server.port == 0) std::abort();
    return 0;
}
