// Fuzzes the balance-table reader with arbitrary text: every reader finishes
// with defined values, grids keep their shape, and a number that parses
// prints back to a number that parses.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data/CsvLoader.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    // The text is built from pointer and size, so zero bytes inside the input are kept and do not
    // end it early.
    const TextAsset asset{"fuzz.csv", std::string(reinterpret_cast<const char*>(data), size)};

    // The two grids have opposite shapes, 9 rows of 150 and 150 rows of 9, and different
    // separators, so the same text meets both a wide and a tall target.
    std::vector<std::vector<int>> costs(9, std::vector<int>(150, 0));
    CsvLoader::SplitText(asset, ',', costs);
    std::vector<std::vector<float>> powers(150, std::vector<float>(9, 0.0f));
    CsvLoader::SplitText(asset, ';', powers);
    if (costs.size() != 9 || powers.size() != 150) std::abort();
    for (const auto& row : costs)
        if (row.size() != 150) std::abort();

    std::vector<double> thresholds;
    CsvLoader::SplitText(asset, ',', thresholds);
    // A line gives at most one threshold: three lines may yield three or fewer, but not four.
    if (thresholds.size() > CsvLoader::SplitLines(asset).size()) std::abort();

    for (const std::string& line : CsvLoader::SplitLines(asset)) {
        for (std::string_view field : CsvLoader::SplitFields(line, ',')) {
            // Starting at 1 exposes a failed parse that leaves its output untouched, because
            // failure has to write 0.
            double value = 1;
            if (CsvLoader::CustomTryParse(field, value)) {
                char text[64];
                // Without a precision to_chars writes the shortest text that reads back exactly,
                // so equality is the right test. It adds no terminator, hence the view up to
                // printed.ptr. A NaN differs from itself and would abort here.
                const auto printed = std::to_chars(text, text + sizeof text, value);
                double again = 0;
                if (!CsvLoader::CustomTryParse(std::string_view(text, printed.ptr), again) || again != value)
                    std::abort();
            } else if (value != 0) {
                std::abort();
            }
        }
    }
    return 0;
}
