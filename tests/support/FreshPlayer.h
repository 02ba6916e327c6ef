// One test's player, starting from nothing: a private data directory named after the running test
// (<temp>/<group>/<suite>.<test>-<process id>), emptied on the way in and removed on the way out, with the
// preference store and the persistent data path pointing into it meanwhile; the record in memory
// and the trusted clock are cleared on the way in and out.
//
// Declare it before the fixture's World so the World goes first.
#pragma once

#include <filesystem>
#include <string_view>

class FreshPlayer {
public:
    explicit FreshPlayer(std::string_view group);
    ~FreshPlayer();
    FreshPlayer(const FreshPlayer&) = delete;
    FreshPlayer& operator=(const FreshPlayer&) = delete;

    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    std::filesystem::path dataDir_;
};
