/*
 * Turns the text of the league table into rows and the saved rating into an arena, a stage, a coin
 * bonus and a current row. Start reads the table and UpdateAll then derives the place from it;
 * every lookup goes through Rows(), so an empty table still yields one row. A ranked match runs
 * StartArenaGame first, then SaveWin or SaveLose, because the win is counted from the rating that
 * StartArenaGame remembered.
 */
#include "arena/ArenaManager.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "data/CsvLoader.h"
#include "data/DataLoader.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "services/TextAsset.h"

VEXLINGS_COMPONENT(ArenaManager);

namespace {

constexpr char kSeparator = ',';
constexpr std::size_t kFieldsPerRow = 4;

// The current world's content path comes first; the application-wide one serves only while no
// world exists.
std::filesystem::path ContentRoot() {
    if (engine::World* world = engine::World::current()) return world->contentPath();
    return engine::Application::contentPath();
}

// The four fields of one row, or nothing when the line is not one.
std::optional<ArenaInfo> ParseRow(std::string_view line) {
    const std::vector<std::string_view> fields = CsvLoader::SplitFields(line, kSeparator);
    // The count must match exactly, so a line with an extra field is refused rather than cut
    // short.
    if (fields.size() != kFieldsPerRow) return std::nullopt;
    ArenaInfo row;
    if (!CsvLoader::CustomTryParse(fields[0], row.rating) ||
        !CsvLoader::CustomTryParse(fields[1], row.power) ||
        !CsvLoader::CustomTryParse(fields[2], row.turretDamage) ||
        !CsvLoader::CustomTryParse(fields[3], row.waveNumber))
        return std::nullopt;
    return row;
}

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

// --- lifecycle ------------------------------------------------------------------------------------

void ArenaManager::Awake() {
    // A second copy stops here, before it could claim `current` or be kept across scene loads.
    if (!ClaimInstance(instance, SecondCopy::DestroysItsObject)) return;
    ClaimInstance(current);
    engine::DontDestroyOnLoad(gameObject());
}

void ArenaManager::Start() {
    if (instance != this) return;
    // The table must be read before the player is placed, since UpdateAll looks the rating up in
    // its rows.
    InitializeArenaInfos();
    UpdateAll();
}

// Only the settings are listed; the rows and the player's place are worked out again from them and
// the save record.
void ArenaManager::Fields(engine::FieldVisitor& v) {
    v.Field("csvData", csvData);
    v.Field("arenaStages", arenaStages);
    v.Field("winRating", winRating);
    v.Field("loseRating", loseRating);
    v.Field("bonusPercentage", bonusPercentage);
}

// --- the league table -----------------------------------------------------------------------------

std::vector<ArenaInfo> ArenaManager::ParseArenaInfos(std::string_view text, std::string_view assetName) {
    std::vector<ArenaInfo> rows;
    const std::vector<std::string> lines = CsvLoader::SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsBlank(lines[i])) continue;
        std::optional<ArenaInfo> row = ParseRow(lines[i]);
        if (!row) {
            // The number counts blank lines too, so it matches the line in the file.
            engine::Log::Error("League table " + std::string(assetName) + " line " + std::to_string(i + 1) +
                               " is not rating,power,turretDamage,waveNumber; skipped");
            continue;
        }
        // The row is kept, but FirstRowAbove can't reach it: with thresholds 100 then 80, any
        // rating below 80 already stops at the 100.
        if (!rows.empty() && row->rating <= rows.back().rating)
            engine::Log::Warning("League table " + std::string(assetName) + " line " + std::to_string(i + 1) +
                                 ": rating " + std::to_string(row->rating) + " does not rise");
        rows.push_back(*row);
    }
    return rows;
}

void ArenaManager::InitializeArenaInfos() {
    if (arenaStages < 1) {
        engine::Log::Error("ArenaManager: arenaStages " + std::to_string(arenaStages) +
                           " is not a stage count; using 1");
        arenaStages = 1;
    }
    // Cleared first, so a failed load leaves the table empty and Rows() falls back to the default
    // row.
    arenaInfos.clear();
    if (const std::optional<TextAsset> asset = TextAsset::Load(ContentRoot(), csvData))
        arenaInfos = ParseArenaInfos(asset->text, asset->name);
    if (arenaInfos.empty())
        engine::Log::Error("League table " + csvData + " has no rows; every rating is in the first arena");
}

const std::vector<ArenaInfo>& ArenaManager::Rows() const {
    // Static, so the returned reference outlives the call. The result is never empty, which back()
    // and the index clamps rely on.
    static const std::vector<ArenaInfo> fallback{kDefaultArenaInfo};
    return arenaInfos.empty() ? fallback : arenaInfos;
}

int ArenaManager::GetmaxArenaNumber() const {
    // Whole arenas only: 7 rows at 3 stages give 2. Counted from 0, this is also the arena of a
    // rating that no threshold exceeds.
    return static_cast<int>(Rows().size()) / Stages();
}

int ArenaManager::FirstRowAbove(int rating) const {
    const std::vector<ArenaInfo>& rows = Rows();
    const auto above =
        std::find_if(rows.begin(), rows.end(), [&](const ArenaInfo& row) { return row.rating > rating; });
    return static_cast<int>(above - rows.begin());
}

// --- the player's place ---------------------------------------------------------------------------

void ArenaManager::UpdateAll() {
    // The arena and stage come first because the bonus and the row index are computed from them.
    CalculateCurrentArena();
    CalculateCurrentArenaStage();
    CalculateCurrentArenaBonus();
    currentArenaInfo = Rows()[static_cast<std::size_t>(GetCurrentArenaInfoIndex())];
    if (DataLoader::initialized) placed.Emit();
}

void ArenaManager::CalculateCurrentArena() {
    const int k = FirstRowAbove(DataLoader::playerData.arenaRating);
    // With 6 rows and 3 stages, k = 4 is arena 1, stage 1; k = 6 is past the table and becomes
    // arena 2, stage 0.
    currentArena = k < static_cast<int>(Rows().size()) ? k / Stages() : GetmaxArenaNumber();
}

void ArenaManager::CalculateCurrentArenaStage() {
    const int k = FirstRowAbove(DataLoader::playerData.arenaRating);
    currentStage = k < static_cast<int>(Rows().size()) ? k % Stages() : 0;
}

void ArenaManager::CalculateCurrentArenaBonus() {
    // Dividing by a float keeps the fraction: 50 percent in arena 1 gives 0.5, a factor of 1.5 in
    // GetCurrentBonus.
    currentBonus = static_cast<float>(bonusPercentage * currentArena) / 100.0f;
}

int ArenaManager::GetCurrentArenaInfoIndex() const {
    const int last = static_cast<int>(Rows().size()) - 1;
    // Past the top the stage no longer matters and the last row holds. Below it the row is
    // rebuilt: stage 1 of arena 1 at 3 stages is row 4.
    if (currentArena >= GetmaxArenaNumber()) return last;
    return std::clamp(currentStage + Stages() * currentArena, 0, last);
}

const ArenaInfo& ArenaManager::GetArenaInfoByIndex(int index) const {
    const int arena = index == 0 ? 1 : index;
    const int row = std::clamp(arena * Stages() - 1, 0, static_cast<int>(Rows().size()) - 1);
    return Rows()[static_cast<std::size_t>(row)];
}

// --- a ranked match -------------------------------------------------------------------------------

void ArenaManager::StartArenaGame() {
    int& rating = DataLoader::playerData.arenaRating;
    // Remembered before the charge, as SaveWin and GetLastRatingChange both count from it.
    // UpdateAll isn't called here, so the current row stays the one chosen before the charge.
    ratingBeforeGame = rating;
    rating = std::max(0, rating - loseRating);
    isLastGameWon = false;
    DataLoader::SavePlayerData();
}

void ArenaManager::SaveWin() {
    // A win never takes rating away, even from a record above a shortened table's top.
    const std::int64_t won = std::int64_t{ratingBeforeGame} + winRating;
    // The sum is 64-bit so it can't overflow. From 90 with a win of 25 and a top of 100 the rating
    // becomes 100; a record of 120 stays 120.
    const std::int64_t capped = std::min<std::int64_t>(won, GetMaxRating());
    DataLoader::playerData.arenaRating = static_cast<int>(std::max<std::int64_t>(capped, ratingBeforeGame));
    isLastGameWon = true;
    UpdateAll();
    DataLoader::SavePlayerData();
}

void ArenaManager::SaveLose() {
    // The lower rating is already saved; only the arena, stage, bonus and row still have to follow
    // it.
    UpdateAll();
}

int ArenaManager::GetLastRatingChange() const {
    if (isLastGameWon) return DataLoader::playerData.arenaRating - ratingBeforeGame;
    // Mirrors the floor at 0 in StartArenaGame: a rating of 10 with a loss of 15 reports -10.
    return -std::min(std::max(loseRating, 0), std::max(ratingBeforeGame, 0));
}
