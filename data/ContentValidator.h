// ContentValidator: checks a content directory against what the game needs, before the game uses any
// of it, so that a damaged or mistyped table can never reach a player's save record. The program runs
// it at start (vexlings play and the window, before the first scene loads); it changes nothing.
//
// What it asks of the content:
//   tables    the hero cost table (a line per hero, a cost per level; every upgrade costs something),
//             the power and damage tables (a line per level, a positive value per hero), the
//             experience table (a threshold per level, from 0, rising), the money boxes (positive
//             coins), the achievement rows (whole numbers, positive targets) - all finite numbers
//   lists     tables/*.json: the nine heroes in kind order with their templates, the daily calendar,
//             the zombie kinds with positive health and existing templates
//   languages every listed language file present, UTF-8, with a line per text key
//   texts     every text the content names - a text key (a localizer's `key`, the streak names, the
//             hero table's names and stories) or an English text (world, boss and hiding-place
//             names) - is a text of the English file and has a line of its own in every language
//   scenes    every scene readable; the loading and main scenes present; every world the game opens
//             has ground, entry points for the zombies and a start marker for the squad
//   templates every template file readable as one object
//
// Each problem names the file, and the row and column (or field) where it lies.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

class ContentValidator {
public:
    struct Problem {
        std::string file;     // relative to the content directory
        std::size_t row = 0;  // counted from 1; 0 when the problem is the whole file
        std::string column;   // "column 3", "field health"; empty when the whole row
        std::string why;
        // "tables/Experience.csv row 3 column 2: 0 is not above the row before (150)"
        std::string Describe() const;
    };

    // Hero kinds, levels and the table order of the hero level tables, as the data holder reads them.
    static constexpr std::size_t kHeroes = 9;
    static constexpr std::size_t kLevels = 150;
    static constexpr std::size_t kDailyDays = 14;

    explicit ContentValidator(std::filesystem::path contentRoot);

    // Every check below; the problems found.
    std::vector<Problem> CheckAll();

    void CheckTables();
    void CheckLists();
    void CheckLanguages();
    void CheckTexts();  // after CheckLanguages, which reads the files
    void CheckScenes();
    void CheckTemplates();

    const std::vector<Problem>& problems() const { return problems_; }

private:
    struct TablePaths;
    TablePaths DataLoaderTables() const;
    void Add(const std::string& file, std::size_t row, std::string column, std::string why);
    // The text of a content file, or nothing (with a problem) when it is missing or unreadable.
    bool Read(const std::string& file, std::string& text);
    bool TemplateExists(const std::string& name) const;

    void CheckCosts(const std::string& file);
    void CheckLevelGrid(const std::string& file, const char* what);
    void CheckExperience(const std::string& file);
    void CheckMoneyBoxes(const std::string& file);
    void CheckAchievements(const std::string& file, std::size_t rows);
    void CheckWorld(const std::string& file);

    void CheckTextsIn(const std::string& file);
    void CheckTextKey(const std::string& file, const std::string& where, const nlohmann::json& key);
    void CheckEnglishText(const std::string& file, const std::string& where, const nlohmann::json& text);
    void CheckTranslated(const std::string& file, const std::string& where, std::size_t line);

    struct LanguageFile {
        std::string file;
        std::vector<std::string> lines;
    };

    std::filesystem::path root_;
    std::vector<Problem> problems_;
    std::vector<LanguageFile> languageFiles_;  // as CheckLanguages read them
    const LanguageFile* english_ = nullptr;
    std::size_t achievementRows_ = 0;
};
