// The save record the game writes has the shape the server checks: the same fields, order and kinds.
#include <gtest/gtest.h>

#include <string>

#include "platform/reflect.h"
#include "protocol/save_record.h"
#include "state/SaveData.h"

namespace {

using knifecase::protocol::Field;
using knifecase::protocol::Kind;

// The kind the server expects for a field the registry describes with this type.
std::string KindOf(const platform::TypeInfo& type) {
    if (&type == &platform::IntType()) return "integer";
    if (&type == &platform::BoolType()) return "flag";
    if (&type == &platform::TextType()) return "text";
    if (type.kind == platform::Kind::List) return "list";
    return "other: " + type.name;
}

std::string KindOf(Kind kind) {
    switch (kind) {
    case Kind::Integer:
        return "integer";
    case Kind::Flag:
        return "flag";
    case Kind::Text:
        return "text";
    case Kind::List:
        return "list";
    }
    return "unknown";
}

void ExpectSameShape(const platform::ClassInfo& described, std::span<const Field> shared,
                     const std::string& at) {
    ASSERT_EQ(described.fields.size(), shared.size()) << at;
    for (std::size_t i = 0; i < shared.size(); ++i) {
        const platform::FieldInfo& field = described.fields[i];
        const std::string where = at + field.name;
        EXPECT_EQ(field.name, shared[i].name) << at << "field " << i;
        EXPECT_EQ(KindOf(*field.type), KindOf(shared[i].kind)) << where;
        if (shared[i].kind == Kind::List && field.type->element && field.type->element->cls)
            ExpectSameShape(*field.type->element->cls, shared[i].elements, where + "[].");
    }
}

TEST(RecordShapeTest, TheRegistryDescribesTheRecordTheServerChecks) {
    ExpectSameShape(platform::RecordClass<SaveData>(), knifecase::protocol::saveRecordFields, "");
}

} // namespace
