/*
 * Translates between language numbers, their names and platform locale strings. A number is a
 * position in the name table, and the code table must use the same numbering. A locale is cut down
 * to its lower-case parts; the first part selects the number, and the later ones matter only for
 * Chinese, where they decide between simplified and traditional. Input that matches nothing gives
 * the unknown language rather than an error.
 */
#include "services/Language.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

const char* SystemLanguageName(int language) {
    // The position of a name is its language number: English stands at 10 and ChineseSimplified at
    // 40, as in LanguageNumbers. Inserting or reordering entries would shift the meaning of stored
    // choices and of the numbers in kCodes.
    static constexpr std::array<const char*, 43> names = {"Afrikaans",
                                                          "Arabic",
                                                          "Basque",
                                                          "Belarusian",
                                                          "Bulgarian",
                                                          "Catalan",
                                                          "Chinese",
                                                          "Czech",
                                                          "Danish",
                                                          "Dutch",
                                                          "English",
                                                          "Estonian",
                                                          "Faroese",
                                                          "Finnish",
                                                          "French",
                                                          "German",
                                                          "Greek",
                                                          "Hebrew",
                                                          "Hungarian",
                                                          "Icelandic",
                                                          "Indonesian",
                                                          "Italian",
                                                          "Japanese",
                                                          "Korean",
                                                          "Latvian",
                                                          "Lithuanian",
                                                          "Norwegian",
                                                          "Polish",
                                                          "Portuguese",
                                                          "Romanian",
                                                          "Russian",
                                                          "SerboCroatian",
                                                          "Slovak",
                                                          "Slovenian",
                                                          "Spanish",
                                                          "Swedish",
                                                          "Thai",
                                                          "Turkish",
                                                          "Ukrainian",
                                                          "Vietnamese",
                                                          "ChineseSimplified",
                                                          "ChineseTraditional",
                                                          "Unknown"};
    // Valid positions are 0 to 42. A stored or hand-edited number can lie outside them, and a
    // negative one would become a huge index in the cast below.
    if (language < 0 || language >= static_cast<int>(names.size())) return "Unknown";
    return names[static_cast<std::size_t>(language)];
}

namespace {

// Two-letter language codes (and the old or regional codes still met) by language number.
constexpr std::array<std::pair<std::string_view, int>, 47> kCodes = {{
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"cs", 7},  {"da", 8},
    {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22},
    {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"nn", 26}, {"pl", 27}, {"pt", 28},
    {"ro", 29}, {"ru", 30}, {"sh", 31}, {"sr", 31}, {"hr", 31}, {"bs", 31}, {"sk", 32}, {"sl", 33},
    {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39}, {"zh", 40},
}};

// Script and regions that write Chinese in traditional characters.
bool TraditionalChinese(const std::vector<std::string>& parts) {
    // Starts at 1 because part 0 is the language code itself. The comparisons rely on the caller
    // having lower-cased the parts, so "zh-Hant-HK" already matches at "hant".
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (parts[i] == "hant" || parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo") return true;
    // A plain "zh", or one with another region such as "zh_CN", counts as simplified.
    return false;
}

}  // namespace

int SystemLanguageOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a tag such as "zh-Hant-TW"; the codeset and the
    // modifier say nothing of the language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Begins with one empty part, so that `parts.back()` is valid for the first character and
    // `parts[0]` exists even for an empty locale.
    std::vector<std::string> parts(1);
    // "zh_TW.UTF-8" has been cut to "zh_TW" by now and becomes "zh" and "tw", which gives 41.
    // "pt-BR" becomes "pt" and "br" and gives 28, since the region is ignored there.
    for (char c : locale) {
        if (c == '_' || c == '-')
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The whole first part must equal a code, so "fil" is not taken for "fi". The table holds 40
    // for "zh"; only that number is checked for the traditional form.
    for (const auto& [code, number] : kCodes)
        if (parts[0] == code)
            return number == LanguageNumbers::ChineseSimplified && TraditionalChinese(parts)
                       ? LanguageNumbers::ChineseTraditional
                       : number;
    // Reached for an empty locale and for names such as "C" or "POSIX", which carry no language.
    return LanguageNumbers::Unknown;
}
