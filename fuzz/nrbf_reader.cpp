// Fuzzes the MS-NRBF reader and the save record's decoder with arbitrary bytes.
// Besides never crashing, hanging or allocating without bound, whatever decodes
// must survive our writer: re-encoding it and decoding again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "data/NrbfReader.h"
#include "data/SaveDataNrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;

    // The generic reader with every class admitted walks all record kinds.
    nrbf::Graph graph;
    if (!nrbf::Read(bytes, {}, graph, error) && error.empty()) std::abort();

    SaveData record;
    if (!SaveDataNrbf::Decode(bytes, record, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto encoded = SaveDataNrbf::Encode(record);
    SaveData again;
    if (!SaveDataNrbf::Decode(encoded, again, error)) std::abort();
    if (SaveDataNrbf::Encode(again) != encoded) std::abort();
    return 0;
}
