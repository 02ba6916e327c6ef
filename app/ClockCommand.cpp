// `vexlings clock`: asks the daytime servers once, as the game's trusted clock does when it insists on
// a network connection, and prints the time obtained.
//   clock [--server HOST[:PORT]]...
// Without --server the content's list is asked. Prints "<ISO 8601 UTC> from <server> in <s> s" and
// exits 0, or a line saying why not and exits 1. Failed servers are logged (stderr, or --log-file).
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "data/TimeManager.h"
#include "engine/TcpClient.h"

namespace {

struct ClockArgs {
    std::vector<std::string> servers;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "vexlings clock: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

void Clock(const ClockArgs& args) {
    std::vector<engine::TcpEndpoint> servers;
    for (const std::string& text : args.servers) {
        auto server = engine::TcpEndpoint::Parse(text, TimeManager::kDaytimePort);
        if (!server) Fail("not a daytime server (host or host:port): " + text);
        servers.push_back(std::move(*server));
    }
    if (args.servers.empty()) servers = TimeManager::LoadServerList(TimeManager::kDefaultServerList);
    if (servers.empty()) Fail("no daytime servers to ask");

    const auto started = std::chrono::steady_clock::now();
    const auto got =
        TimeManager::AskServers(servers, engine::DefaultTcpClient(), TimeManager::kRefreshBudgetSeconds);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.2f", seconds);
    if (!got)
        Fail("no daytime server gave the time (" + std::to_string(servers.size()) + " listed, " + elapsed +
             " s, at most " + std::to_string(static_cast<int>(TimeManager::kRefreshBudgetSeconds)) + " s)");
    std::printf("%s from %s in %s s\n", got->utc.ToIso8601().c_str(), got->server.ToString().c_str(),
                elapsed);
}

}  // namespace

void AddClockCommand(CLI::App& app) {
    auto args = std::make_shared<ClockArgs>();
    CLI::App* clock =
        app.add_subcommand("clock", "Ask the daytime servers for the time once, as the game does");
    clock
        ->add_option("--server", args->servers,
                     "A daytime server to ask, in order (default: the content's list)")
        ->type_name("HOST[:PORT]");
    clock->callback([args] { Clock(*args); });
}
