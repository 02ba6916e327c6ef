/*
 * Each match gets a box at a randomly drawn open marker, and CanSpawnBox decides whether it is the
 * daily box or a big coin. StartGame collects the markers and draws the place; PlaceBox and
 * UpdateSecret then rely on that stored index, so StartGame has to run before them. A payment
 * signal can add a daily box during a running match, at the same place. EndGame removes whatever
 * boxes are left.
 */
#include "battle/MoneyBoxManager.h"

#include <charconv>

#include "battle/MoneyBox.h"
#include "battle/MoneyBoxSpawn.h"
#include "battle/TableIndex.h"
#include "data/DataLoader.h"
#include "data/DateTime.h"
#include "data/GameGui.h"
#include "data/StaticConstants.h"
#include "data/TimeManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "flow/TransformParentManager.h"
#include "services/LanguageManager.h"

VEXLINGS_COMPONENT(MoneyBoxManager);

namespace {

// The calendar day (days since the start of year 1) of the ticks stored under the key, if they read
// as a moment.
std::optional<std::int64_t> StoredDay(const char* key) {
    const std::string text = engine::PlayerPrefs::GetString(key);
    std::int64_t ticks = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    // The whole text has to be a number in range: "12ab" parses as 12 but stops before the end, so
    // it is rejected.
    if (error != std::errc() || end != text.data() + text.size() || ticks < 0 || ticks > DateTime::MaxTicks) {
        engine::Log::Warning(std::string("Preference ") + key + " holds no moment: \"" + text + "\"");
        return std::nullopt;
    }
    // Whole division drops the time of day, so a day and a half's worth of ticks gives day 1.
    return ticks / TimeSpan::TicksPerDay;
}

std::string Localized(const std::string& text) {
    // Without a language manager the text itself is returned, so the caller still has something to
    // show.
    return LanguageManager::instance ? LanguageManager::instance->GetLocalizedText(text) : text;
}

}  // namespace

void MoneyBoxManager::Fields(engine::FieldVisitor& v) {
    v.Field("moneyBoxTemplate", moneyBoxTemplate);
}

void MoneyBoxManager::Awake() {
    ClaimInstance(instance);
    // The handler captures this object, so the connection is kept in a member and OnDestroy resets
    // it. Otherwise a later signal could call into a destroyed manager.
    moneyBoxPaid_ = DataLoader::moneyBoxPaid.Connect([this] { TrySpawnBox(); });
    if (!moneyBoxTemplate)
        engine::Log::Error("MoneyBoxManager on " + gameObject().name + ": no box template");
}

void MoneyBoxManager::OnDestroy() {
    moneyBoxPaid_.Reset();
}

void MoneyBoxManager::StartGame() {
    pickedBoxes = 0;
    places.clear();
    const int level = PlayerLevel();
    const int world = CurrentWorld();
    std::vector<int> open;
    for (MoneyBoxSpawn* point : engine::FindObjectsOfType<MoneyBoxSpawn>()) {
        // The index is taken before the marker is appended, so it is the marker's own position in
        // places. If the first and third of three markers are usable, open holds 0 and 2 while
        // places holds all three.
        if (point->IsUsable(level, world)) open.push_back(static_cast<int>(places.size()));
        places.emplace_back(point);
    }
    if (open.empty()) {
        engine::Log::Error(kNoBoxPlace);
        return;
    }
    // Uniform over all places, redrawn until an open one comes up: uniform over the open ones.
    randomPlace = open[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(open.size())))];
    // When no daily box is due, for whatever reason, the match gets a big coin instead.
    PlaceBox(!CanSpawnBox());
}

void MoneyBoxManager::PlaceBox(bool isBigCoin) {
    const engine::GameObject* original = moneyBoxTemplate.get();
    // The index is checked because a payment signal can lead here without StartGame having drawn a
    // place.
    if (!original || randomPlace < 0 || randomPlace >= static_cast<int>(places.size())) return;
    const MoneyBoxSpawn* place = places[static_cast<std::size_t>(randomPlace)].get();
    if (!place) return;
    engine::GameObject& made =
        engine::Instantiate(*original, place->transform().position(), engine::Quaternion::identity(),
                            TransformParentManager::MoneyBox());
    // The kind is set right after creation, since PickUp reads it to choose between paying and
    // recording.
    if (MoneyBox* box = made.GetComponent<MoneyBox>()) box->isBigCoin = isBigCoin;
}

void MoneyBoxManager::EndGame() {
    for (MoneyBox* box : engine::FindObjectsOfType<MoneyBox>(true)) engine::Destroy(box->gameObject());
}

bool MoneyBoxManager::InMatch() const {
    const GameManager* game = GameManager::instance;
    // The mode alone is not enough: the game clock's scheduled call must be pending too.
    return game && game->currentGameMode == GameModes::GamePlay &&
           game->IsInvoking(GameManager::kIncreaseGameTime);
}

void MoneyBoxManager::TrySpawnBox() {
    // CanSpawnBox is asked again at the moment of the signal, so nothing is added if today's box
    // has already been recorded.
    if (InMatch() && CanSpawnBox()) PlaceBox(false);
}

// The tests run in a fixed order: tutorial, known time, stored day, then connection. Though const,
// the query can also close the menu's secret widget when the time is unknown.
bool MoneyBoxManager::CanSpawnBox() const {
    if (GameManager::instance && GameManager::instance->isTutorialNow) return false;
    if (!TimeManager::gotDateTime) {
        // The main menu's secret widget must not stay open on a box nobody can know is due.
        if (GameGui* menu = DataLoader::gui.get())
            if (engine::Animator* secret = menu->secretAnimator.get())
                secret->SetBool(GameGui::kSecretOpened, false);
        return false;
    }
    if (engine::PlayerPrefs::HasKey(StaticConstants::MoneyBoxKey)) {
        // Calendar days are compared, not elapsed hours: a box recorded at 23:59 is due again at
        // 00:01, two minutes later.
        const std::optional<std::int64_t> stored = StoredDay(StaticConstants::MoneyBoxKey);
        // A damaged day is no day: the box is offered again rather than lost for good.
        if (!stored || *stored != TimeManager::currentTime.ticks / TimeSpan::TicksPerDay) return true;
        engine::Log::Info(kAlreadyGot);
        return false;
    }
    // This point is reached only when no day has been stored, so the connection matters only until
    // a first box is recorded.
    if (StaticConstants::NeedInternetConnection)
        return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
    return true;
}

void MoneyBoxManager::UpdateSecret() {
    secretShown = CanSpawnBox();
    // The index may not point at a marker, and the marker itself may be gone. Both cases give
    // null, and the help text is then left empty.
    const MoneyBoxSpawn* place = randomPlace >= 0 && randomPlace < static_cast<int>(places.size())
                                     ? places[static_cast<std::size_t>(randomPlace)].get()
                                     : nullptr;
    if (secretShown)
        currentHelpText = place ? Localized(place->helpText) : std::string();
    else
        currentHelpText = LanguageManager::instance ? LanguageManager::instance->GetLocalizedText(
                                                          LanguageKeysEnum::You_already_got_moneybox_today)
                                                    : std::string();
    // The shown state and text are already stored by now, so they are up to date even when there
    // is no menu to display them.
    if (GameGui* menu = DataLoader::gui.get())
        if (engine::GameObject* marker = menu->newSecret.get()) marker->SetActive(secretShown);
}
