/*
 * Answers questions about the process's surroundings from one static record, and passes pause and
 * quit on to the current World. The path getters look in that record first and read the
 * environment again on each call while it is empty, so a setter or a changed variable counts from
 * the next call. Pause and quit state lives in the World: with no current World the requests do
 * nothing and the queries answer false.
 */
#include "engine/Application.h"

#include <cstdlib>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine::Application {

namespace {
// The platform's answers; process-wide like the platform itself.
struct Platform {
    std::string dataPath;
    std::string contentPath;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};
Platform& platform() {
    static Platform p;
    return p;
}

// A variable that is unset and one set to nothing both give "", so callers fall through to their
// next candidate in either case.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Stops at one character so that the root survives: "/data//" becomes "/data", but "/" stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

std::string persistentDataPath() {
    if (!platform().dataPath.empty()) return platform().dataPath;
    if (std::string env = Env("VEXLINGS_DATA_DIR"); !env.empty()) return WithoutTrailingSlash(env);
    if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty()) return WithoutTrailingSlash(xdg) + "/vexlings";
    std::string home = Env("HOME");
    // Without HOME the result is relative to the working directory: "./.local/share/vexlings".
    return (home.empty() ? std::string(".") : WithoutTrailingSlash(home)) + "/.local/share/vexlings";
}

void SetPersistentDataPath(std::string path) {
    platform().dataPath = WithoutTrailingSlash(std::move(path));
}

std::string contentPath() {
    if (!platform().contentPath.empty()) return platform().contentPath;
    if (std::string env = Env("VEXLINGS_CONTENT_DIR"); !env.empty()) return WithoutTrailingSlash(env);
    return VEXLINGS_CONTENT_DIR;
}

void SetContentPath(std::string path) {
    platform().contentPath = WithoutTrailingSlash(std::move(path));
}

NetworkReachability internetReachability() {
    return platform().reachability;
}
void SetInternetReachability(NetworkReachability state) {
    platform().reachability = state;
}

void NotifyPause(bool paused) {
    if (World* world = World::current()) world->NotifyPause(paused);
}
bool isPaused() {
    return World::current() && World::current()->paused();
}

void Quit() {
    if (World* world = World::current()) world->RequestQuit();
}
bool isQuitting() {
    return World::current() && World::current()->quitting();
}

void OpenURL(std::string_view url) {
    Log::Info("OpenURL: " + std::string(url));
}

}  // namespace engine::Application
