/*
 * Hands the fields of a 3D text to a FieldVisitor, under the same names the members have.
 */
#include "engine/TextMesh.h"

namespace engine {

VEXLINGS_COMPONENT(TextMesh);

void TextMesh::Fields(FieldVisitor& v) {
    v.Field("text", text);
    v.Field("color", color);
    v.Field("font", font);
    v.Field("fontSize", fontSize);
    v.Field("characterSize", characterSize);
    v.Field("anchor", anchor);
    v.Field("alignment", alignment);
    v.Field("richText", richText);
}

}  // namespace engine
