// The application around the game: where it keeps data, where its content is, the network state the
// platform reports, and pause/resume/quit notifications.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

namespace Application {

// The data directory (no trailing slash): set by SetPersistentDataPath (the program's --data-dir, or
// tests), else $VEXLINGS_DATA_DIR, else $XDG_DATA_HOME/vexlings, else ~/.local/share/vexlings.
std::string persistentDataPath();
// An empty path goes back to the default lookup.
void SetPersistentDataPath(std::string path);

// Folder of the game's content (scenes, templates, tables): set by SetContentPath, else
// $VEXLINGS_CONTENT_DIR, else the repository's content/ folder.
std::string contentPath();
void SetContentPath(std::string path);

// Default ReachableViaLocalAreaNetwork.
NetworkReachability internetReachability();
void SetInternetReachability(NetworkReachability state);

// The platform paused or resumed the game: every woken component on an active object gets
// OnApplicationPause, in creation order.
void NotifyPause(bool paused);
bool isPaused();
// Asks the application to quit: at the end of the current frame (at once outside a frame) every
// component gets OnApplicationQuit, and the loop driving the World stops.
void Quit();
bool isQuitting();
// Opens a page in the platform's browser; headless runs only log the address.
void OpenURL(std::string_view url);

}  // namespace Application
}  // namespace engine
