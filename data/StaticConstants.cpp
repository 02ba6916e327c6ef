/*
 * Builds the save record's key from the platform's data directory and consults the platform's
 * reachability only when a connection is required.
 */
#include "data/StaticConstants.h"

#include "engine/Application.h"

std::string StaticConstants::PlayerSaveDataPath() {
    return engine::Application::persistentDataPath() + "/PlayerData.dat";
}

bool StaticConstants::IsConnectedToInternet() {
    return !NeedInternetConnection ||
           engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}
