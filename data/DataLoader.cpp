/*
 * Brings the game's data up in Awake. The definition lists come first, because the balance tables
 * are sized by their rows and written into them; Initialize then loads or resets the save record,
 * stores it, fills the tables and finally lets the loading screen go on. The record and the links
 * to menu and idle income are static, while lists and tables belong to the component. A start-up
 * that can't go on ends in Refuse, which clears `recordLoaded_` and so turns SavePlayerData into a
 * no-op.
 */
#include "data/DataLoader.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "data/CsvLoader.h"
#include "data/DataStartUpListener.h"
#include "data/GameGui.h"
#include "data/IdleIncome.h"
#include "data/SaveManager.h"
#include "data/StaticConstants.h"
#include "data/ZombieTemplateStats.h"
#include "engine/Application.h"
#include "engine/DurableFile.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"

VEXLINGS_COMPONENT(DataLoader);

namespace {

// Lists in content name only templates: {"template": "Name"}.
class TemplateResolver final : public engine::RefResolver {
public:
    engine::GameObject& Resolve(const nlohmann::json& desc) override {
        // For anything but an object `name` is the end iterator, so the next check throws before
        // it is dereferenced.
        const auto name = desc.is_object() ? desc.find("template") : desc.end();
        if (name == desc.end() || !name->is_string())
            throw engine::FieldError("only templates can be named here");
        engine::GameObject* found = engine::Templates::Get(name->get<std::string>());
        if (!found) throw engine::FieldError("no template named " + name->get<std::string>());
        return *found;
    }
};

// The content folder of the running world goes before that of the application, which is used while
// there is no world.
std::filesystem::path ContentRoot() {
    if (engine::World* world = engine::World::current()) return world->contentPath();
    return engine::Application::contentPath();
}

// Drops the template names of rows[i][key] that name no template (each is logged by name), so
// one missing template does not empty the whole list of its row.
void DropMissingTemplates(nlohmann::json& rows, const char* key) {
    for (nlohmann::json& row : rows) {
        if (!row.is_object() || !row.contains(key) || !row[key].is_array()) continue;
        nlohmann::json kept = nlohmann::json::array();
        for (const nlohmann::json& desc : row[key]) {
            const bool named = desc.is_object() && desc.contains("template") && desc["template"].is_string();
            // Entries of another shape are kept on purpose of the check: what is dropped is a
            // well-formed name that finds no template, and the rest is left for the visitor to
            // judge.
            if (!named || engine::Templates::Get(desc["template"].get<std::string>())) kept.push_back(desc);
        }
        row[key] = std::move(kept);
    }
}

// Reads `tables/<field>.json` (a list) into `list`.
template <class T>
void LoadList(const std::string& field, std::vector<T>& list) {
    const std::string name = "tables/" + field + ".json";
    const std::optional<TextAsset> asset = TextAsset::Load(ContentRoot(), name);
    if (!asset) return;
    // With exceptions switched off, broken JSON comes back as a discarded value, which the next
    // check turns into a log line; the list then stays as it was.
    nlohmann::json document = nlohmann::json::parse(asset->text, nullptr, false);
    if (document.is_discarded() || !document.is_array()) {
        engine::Log::Error("Content " + name + " is not a JSON list");
        return;
    }
    if constexpr (std::is_same_v<T, ZombieTemplateData>) DropMissingTemplates(document, "zombieTemplates");
    TemplateResolver resolver;
    // The visitor reads named fields, so the bare list is wrapped as an object with `field` as its
    // one key. The document is moved and must not be used after this.
    const nlohmann::json holder = {{field, std::move(document)}};
    engine::FieldVisitor visitor = engine::FieldVisitor::ForLoad(holder, &resolver, name);
    visitor.Field(field, list);
}

}  // namespace

// ---- lifecycle -------------------------------------------------------------

void DataLoader::Awake() {
    // A second copy leaves here, before it can reload the record or touch the other shared state.
    if (!ClaimInstance(instance_, SecondCopy::DestroysItsObject)) return;
    engine::DontDestroyOnLoad(gameObject());
    LoadDefinitionLists();
    Initialize();
}

void DataLoader::OnDestroy() {
    if (instance_ != this) return;  // a second copy that destroyed itself
    // The record itself stays in memory, but with this flag down SavePlayerData stores nothing
    // until another start-up has loaded or reset it.
    recordLoaded_ = false;
    initialized = false;
    gui.Reset();
    dataUpdateManager.Reset();
}

void DataLoader::Fields(engine::FieldVisitor& v) {
    v.Field("survivorLevels", survivorLevels);
    v.Field("survivorPowers", survivorPowers);
    v.Field("survivorDamage", survivorDamage);
    v.Field("achievementData", achievementData);
    v.Field("experienceData", experienceData);
    v.Field("moneyBoxData", moneyBoxData);
    v.Field("survivors", survivors);
    v.Field("achievements", achievements);
    v.Field("dailyBonus", dailyBonus);
    v.Field("zombieTemplateData", zombieTemplateData);
}

void DataLoader::LoadDefinitionLists() {
    if (survivors.empty()) LoadList("survivors", survivors);
    if (achievements.empty()) LoadList("achievements", achievements);
    if (dailyBonus.empty()) LoadList("dailyBonus", dailyBonus);
    if (zombieTemplateData.empty()) LoadList("zombieTemplateData", zombieTemplateData);
    // A wrong row count is logged and start-up goes on; FillSurvivorLevels checks the row numbers
    // itself.
    if (survivors.size() != static_cast<std::size_t>(kHeroKinds))
        engine::Log::Error("The hero list has " + std::to_string(survivors.size()) + " rows instead of " +
                           std::to_string(kHeroKinds));
}

// ---- start-up --------------------------------------------------------------

void DataLoader::Initialize() {
    initialized = false;
    startupError.clear();

    // Checked before the first write: on a store that takes no writes, adopting or resetting a
    // record must not even begin.
    if (const std::string& blocked = engine::PlayerPrefs::Current().writesBlocked(); !blocked.empty())
        return Refuse(blocked);
    // Has to run before the load, which looks for the record under the present key.
    AdoptRecordOfMovedDataDir();
    SaveData loaded;
    // The load goes into a local, so a failed one leaves `playerData` alone. A loaded record
    // passes through CheckNewData, a new one through Init in ResetPlayer.
    if (SaveManager::Load(StaticConstants::PlayerSaveDataPath(), loaded)) {
        playerData = std::move(loaded);
        recordLoaded_ = true;
        playerData.CheckNewData();
    } else if (std::string error; !ResetPlayer(error)) {
        return Refuse(error);
    }
    SavePlayerData();

    FillSurvivorLevels();
    FillAchievements();
    ReadExperienceTable();
    ReadMoneyBoxTable();
    SetZombieTemplateData();

    dataUpdateManager = engine::FindObjectOfType<IdleIncome>();
    hidingObjects.clear();

    // Comes last, so the loading screen goes on with the record and tables in place. Both refusals
    // return earlier and therefore never reach it.
    if (auto* loading = engine::FindObjectOfType<DataStartUpListener>()) loading->StartLoading();
}

void DataLoader::Refuse(const std::string& why) {
    startupError = why;
    recordLoaded_ = false;
    engine::PreferenceStore& store = engine::PlayerPrefs::Current();
    // A store that is already blocked keeps its first reason.
    if (store.writesBlocked().empty()) store.BlockWrites("the game did not start: " + why);
    engine::Log::Error("The game can't start: " + why + "; nothing was changed");
}

// The record's key holds the data directory's path, so a data directory that was moved or copied
// would boot as a first start and the reset would clear the old record. A single record stored
// under another path is taken over instead; with several, none is guessed at.
void DataLoader::AdoptRecordOfMovedDataDir() const {
    const std::string key = StaticConstants::PlayerSaveDataPath();
    engine::PreferenceStore& store = engine::PlayerPrefs::Current();
    // A record under the present key wins even if it can't be decoded; that case is left to the
    // reset, which keeps a copy.
    if (store.HasKey(key)) return;
    constexpr std::string_view kRecordName = "/PlayerData.dat";
    std::vector<std::string> others;
    for (const std::string& k : store.Keys())
        if (k.ends_with(kRecordName)) others.push_back(k);
    // With one foreign key, such as "/old/PlayerData.dat", that record is taken; with two, both
    // stay where they are.
    if (others.size() != 1) return;
    // The text is copied before the old key goes. Leaving the old key would make two candidates
    // after the next move of the directory, and then neither would be adopted.
    store.SetString(key, store.GetString(others.front()));
    store.DeleteKey(others.front());
    engine::Log::Info("The save record stored under " + others.front() + " was moved to " + key);
}

// No record could be loaded: the player starts over with a cleared preference store.
bool DataLoader::ResetPlayer(std::string& error) {
    // Must stay ahead of DeleteAll: on failure the store is still whole, and Initialize refuses to
    // start.
    if (!KeepRecordsBeforeReset(error)) return false;

    const std::string& key = StaticConstants::PlayerSaveDataPath();
    // The notice of the first launch is accepted before the first record exists: starting over
    // does not ask the player again.
    const bool noticeKnown = engine::PlayerPrefs::HasKey(StaticConstants::IsFirst);
    // Read before the store is cleared. `noticeKnown` keeps a key that was unset from coming back
    // with a default value.
    const int notice = engine::PlayerPrefs::GetInt(StaticConstants::IsFirst);
    engine::PlayerPrefs::DeleteAll();
    if (noticeKnown) engine::PlayerPrefs::SetInt(StaticConstants::IsFirst, notice);
    SaveManager::RemoveData(key);
    playerData = SaveData{};
    playerData.Init();
    // From here SavePlayerData works again, which Initialize relies on to store the new record
    // right after this method.
    recordLoaded_ = true;
    // The tables are not read yet: the player counts as level 1 and the first start as unknown.
    GetNewOpenedHeroes();

    // A menu found here is linked without raising `initialized`; that is left to SetGui.
    if (GameGui* menu = engine::FindObjectOfType<GameGui>()) {
        gui = menu;
        menu->StartTutorialAfterReset();
    }
    // Emitted when the new record is complete, but before Initialize saves it and fills the
    // tables.
    recordReplaced.Emit();
    return true;
}

// Every record the reset would clear (this directory's, which did not decode, and those stored under
// other directories' paths) is first written beside the store and flushed, so it can be looked at,
// repaired or put back (`vexlings save restore`). If one can't be kept, nothing is cleared.
bool DataLoader::KeepRecordsBeforeReset(std::string& error) const {
    const std::filesystem::path store = engine::PlayerPrefs::Current().file();
    // A store without a file has no folder of its own, so the copies go to the persistent data
    // folder.
    const std::filesystem::path dir = store.empty()
                                          ? std::filesystem::path(engine::Application::persistentDataPath())
                                          : store.parent_path();
    const std::string own = StaticConstants::PlayerSaveDataPath();
    for (const std::string& key : engine::PlayerPrefs::Current().Keys()) {
        if (!key.ends_with("/PlayerData.dat")) continue;
        // This method runs after a failed load, so a record under the present key is the one that
        // did not load. Without any record the loop does nothing and a first start passes.
        const bool undecodable = key == own;
        const std::filesystem::path target = engine::DurableFile::AsideName(
            (dir / (undecodable ? "PlayerData.corrupt-" : "PlayerData.other-")).string());
        std::error_code ec;
        // The error code is not looked at, because a folder that is still missing makes CreateNew
        // fail and report why.
        std::filesystem::create_directories(dir, ec);
        std::string why;
        if (!engine::DurableFile::CreateNew(target, engine::PlayerPrefs::GetString(key), why)) {
            error = (undecodable
                         ? "the stored save record could not be loaded, and keeping a copy of it failed ("
                         : "the save record stored under " + key + " could not be kept before the reset (") +
                    why + ")";
            // The first failure ends the loop. Copies written so far remain, and the store has
            // only been read.
            return false;
        }
        if (undecodable)
            engine::Log::Warning("The stored save record could not be loaded; it was kept in " +
                                 target.string() + " and the player is reset");
        else
            engine::Log::Warning("The save record stored under " + key + " was kept in " + target.string() +
                                 " before the reset");
    }
    return true;
}

void DataLoader::SavePlayerData() {
    // Keeps an empty `playerData` from overwriting a stored record after a refused start-up.
    if (!recordLoaded_) return;
    SaveManager::Save(playerData, StaticConstants::PlayerSaveDataPath());
}

void DataLoader::SetGui(GameGui& menu) {
    // Set before the flag, so code that sees `initialized` finds the menu linked.
    gui = &menu;
    initialized = true;
}

engine::GameObject* DataLoader::GetSurvivorTemplate(HeroType type) const {
    const Survivors* row = FindSurvivor(type);
    return row ? row->survivorTemplate.get() : nullptr;
}

// With duplicate rows the first one wins. The pointer leads into `survivors` and is void once that
// list is resized.
const Survivors* DataLoader::FindSurvivor(HeroType type) const {
    for (const Survivors& row : survivors)
        if (row.heroType == type) return &row;
    return nullptr;
}

// ---- tables ----------------------------------------------------------------

std::optional<TextAsset> DataLoader::ReadAsset(const std::string& name) const {
    return TextAsset::Load(ContentRoot(), name);
}

void DataLoader::FillSurvivorLevels() {
    const std::size_t heroes = survivors.size();
    const std::size_t levels = static_cast<std::size_t>(SaveData::MaxLevel);
    // The costs have a line per hero and the other two tables a line per level, hence the swapped
    // sizes here and the swapped indices below. The grids start at zero, so a missing file or cell
    // reads as 0.
    std::vector<std::vector<int>> costs(heroes, std::vector<int>(levels, 0));
    std::vector<std::vector<float>> powers(levels, std::vector<float>(heroes, 0.0f));
    std::vector<std::vector<float>> damage(levels, std::vector<float>(heroes, 0.0f));
    if (auto asset = ReadAsset(survivorLevels)) CsvLoader::SplitText(*asset, ',', costs);
    if (auto asset = ReadAsset(survivorPowers)) CsvLoader::SplitText(*asset, ',', powers);
    if (auto asset = ReadAsset(survivorDamage)) CsvLoader::SplitText(*asset, ',', damage);

    // Makes a repeated call replace the levels instead of adding to them.
    for (Survivors& row : survivors) row.levels.clear();
    // `i` counts table columns (lines, for the costs) and `r` rows of `survivors`: 0 to 4 map to
    // themselves, 5 goes to row 6, 6 to 8, 7 to 5 and 8 to 7.
    for (std::size_t i = 0; i < heroes; ++i) {
        // Columns beyond the nine known heroes map to their own row.
        const std::size_t r = i < kTableToRow.size() ? static_cast<std::size_t>(kTableToRow[i]) : i;
        // Possible when the hero list is short: with seven rows, column index 6 maps to row 8 and
        // is skipped.
        if (r >= heroes) {
            engine::Log::Error("Hero table column " + std::to_string(i + 1) + " has no hero row " +
                               std::to_string(r) + " to fill");
            continue;
        }
        std::vector<SurvivorLevels>& out = survivors[r].levels;
        out.reserve(levels);
        // The values are matched by position: damage, cost, power.
        for (std::size_t j = 0; j < levels; ++j) out.push_back({damage[j][i], costs[i][j], powers[j][i]});
    }
}

void DataLoader::FillAchievements() {
    const std::optional<TextAsset> asset = ReadAsset(achievementData);
    if (!asset) return;
    const std::vector<std::string> lines = CsvLoader::SplitLines(*asset);
    // The achievement rows set the pace, so surplus lines in the file are ignored.
    for (std::size_t r = 0; r < achievements.size(); ++r) {
        const std::string where = "Table " + asset->name + " line " + std::to_string(r + 1);
        if (r >= lines.size()) {
            engine::Log::Warning(where + " is missing: achievement " + std::to_string(r + 1) +
                                 " keeps no values");
            continue;
        }
        // Splitting at ";" leaves commas inside a name or description intact.
        const std::vector<std::string_view> fields = CsvLoader::SplitFields(lines[r], ';');
        if (fields.size() < 6) engine::Log::Warning(where + " has fewer than six fields");
        // Returns a copy, because the views end with `lines` when the method returns. A missing
        // field gives an empty string.
        const auto text = [&](std::size_t f) {
            return f < fields.size() ? std::string(fields[f]) : std::string();
        };
        // A missing field gives 0 without a second warning, as the short line was reported above;
        // a field such as "12.5" gives 0 and is reported by its number.
        const auto number = [&](std::size_t f) {
            int value = 0;
            if (f < fields.size() && !CsvLoader::CustomTryParse(fields[f], value))
                engine::Log::Warning(where + " field " + std::to_string(f + 1) + " is not a whole number");
            return value;
        };
        Achievements& row = achievements[r];
        row.ID = number(0);
        row.name = text(1);
        row.description = text(2);
        row.type = number(3);
        row.count = number(4);
        row.reward = number(5);
    }
}

void DataLoader::ReadExperienceTable() {
    levelExperience.clear();
    // Takes the second field of a line: "2,150" on the first line becomes entry 0 with 150.
    // Without the file the list stays empty.
    if (auto asset = ReadAsset(experienceData)) CsvLoader::SplitText(*asset, ',', levelExperience);
}

void DataLoader::ReadMoneyBoxTable() {
    moneyBoxGold.clear();
    if (auto asset = ReadAsset(moneyBoxData)) CsvLoader::SplitText(*asset, ',', moneyBoxGold);
    // A player past the next-to-last box steps back five boxes (never below the first).
    const int boxes = static_cast<int>(moneyBoxGold.size());
    // With ten boxes, a count of 9 becomes 4 and 8 stays; with three boxes, 2 becomes 0. The test
    // for `boxes > 0` keeps an empty table from changing the count. The record has to be loaded by
    // now.
    if (boxes > 0 && playerData.moneyBoxPicked >= boxes - 1)
        playerData.moneyBoxPicked = std::max(0, playerData.moneyBoxPicked - 5);
}

void DataLoader::SetZombieTemplateData() {
    for (ZombieTemplateData& row : zombieTemplateData) {
        // Derived even for rows without templates; the cast to float keeps the fraction of the
        // division.
        row.power = static_cast<float>(row.health) / ZombieTemplateData::kHealthPerPower;
        for (const engine::Ref<engine::GameObject>& ref : row.zombieTemplates) {
            engine::GameObject* object = ref.get();
            if (!object) continue;
            // The values go onto the template object itself. A template named in two rows is set
            // twice, the later row last.
            if (auto* zombie = object->GetComponent<ZombieTemplateStats>())
                zombie->SetTableStats(row.type, static_cast<float>(row.health), row.damage, row.power);
            else
                engine::Log::Error("Zombie table: template " + object->name + " is no zombie");
        }
    }
}
