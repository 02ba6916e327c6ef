/*
 * Strips rich-text tags in one pass from left to right and hands the text's fields to a
 * FieldVisitor after those of Graphic.
 */
#include "engine/Text.h"

namespace engine {

VEXLINGS_COMPONENT(Text);

namespace {
constexpr std::string_view kRichTags[] = {"color", "b", "i", "size", "material"};

// Length of a rich-text tag starting at `at` ("<b>", "</color>", "<size=40>"), 0 when it is not one.
std::size_t TagLength(std::string_view s, std::size_t at) {
    if (s[at] != '<') return 0;
    // For "<size=40>" at 0, close is 8, the name is cut at '=' to "size", and the result is 9.
    // Unknown or differently cased names give 0.
    std::size_t close = s.find('>', at);
    if (close == std::string_view::npos) return 0;
    std::string_view body = s.substr(at + 1, close - at - 1);
    if (!body.empty() && body.front() == '/') body.remove_prefix(1);
    std::string_view name = body.substr(0, body.find('='));
    for (std::string_view tag : kRichTags)
        if (name == tag) return close - at + 1;
    return 0;
}
}  // namespace

std::string Text::visibleText() const {
    if (!supportRichText) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // A '<' that opens no known tag is kept as text, so "a < b" comes through whole.
        if (std::size_t n = TagLength(text, i)) {
            i += n;
            continue;
        }
        out += text[i++];
    }
    return out;
}

void Text::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v.Field("text", text);
    v.Field("font", font);
    v.Field("fontSize", fontSize);
    v.Field("alignment", alignment);
    v.Field("supportRichText", supportRichText);
    v.Field("resizeTextForBestFit", resizeTextForBestFit);
    v.Field("resizeTextMinSize", resizeTextMinSize);
    v.Field("resizeTextMaxSize", resizeTextMaxSize);
}

}  // namespace engine
