// The registry's value types, generic JSON walks over described values, and operation arguments.
#include "platform/reflect.h"

#include <cmath>
#include <limits>

#include <utility>

#include "platform/json.h"
#include "platform/resources.h"
#include "platform/scene.h"

namespace platform {

namespace {

// The cast is unchecked: p must really point at a T. The TypeInfo that holds the read and write
// functions has to be paired with the right address.
template <class T> T& As(void* p) {
    return *static_cast<T*>(p);
}
template <class T> const T& As(const void* p) {
    return *static_cast<const T*>(p);
}

// Builds the leaf case of the JSON walks. write returns an empty text on success and otherwise the
// reason, which FromJson passes up to its caller.
TypeInfo ValueType(std::string name, std::function<Json(const void*)> read,
                   std::function<std::string(void*, const Json&)> write) {
    TypeInfo t;
    t.kind = Kind::Value;
    t.name = std::move(name);
    t.read = std::move(read);
    t.write = std::move(write);
    return t;
}

// May fill part of out before it meets an element that is no number. Callers therefore read into a
// local array and copy it to the real value only on success.
bool ReadFloats(const Json& v, float* out, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

} // namespace

const TypeInfo& IntType() {
    // Built on the first call and then shared, so references to it stay valid until the program
    // ends.
    static const TypeInfo t = ValueType(
        "whole number", [](const void* p) { return Json(As<std::int32_t>(p)); },
        [](void* p, const Json& v) -> std::string {
            if (v.is_number_integer()) {
                const auto n = v.get<std::int64_t>();
                // Compared in 64 bits before narrowing, so 2147483648 is reported as out of range
                // rather than wrapped to a negative number.
                if (n < std::numeric_limits<std::int32_t>::min() ||
                    n > std::numeric_limits<std::int32_t>::max())
                    return "a whole number outside the 32-bit range";
                As<std::int32_t>(p) = static_cast<std::int32_t>(n);
                return {};
            }
            // Takes numbers written with a fraction part of zero: 3.0 is stored as 3, 3.5 is
            // refused. The size test comes before the cast because converting a double that does
            // not fit an int is undefined.
            if (v.is_number_float() && std::trunc(v.get<double>()) == v.get<double>() &&
                std::fabs(v.get<double>()) <= 2147483647.0) {
                As<std::int32_t>(p) = static_cast<std::int32_t>(v.get<double>());
                return {};
            }
            return "expects a whole number";
        });
    return t;
}

const TypeInfo& FloatType() {
    static const TypeInfo t = ValueType(
        "number", [](const void* p) { return Json(As<float>(p)); },
        [](void* p, const Json& v) -> std::string {
            // Whole numbers count as numbers too, so 2 is as good as 2.0.
            if (!v.is_number()) return "expects a number";
            As<float>(p) = v.get<float>();
            return {};
        });
    return t;
}

const TypeInfo& BoolType() {
    static const TypeInfo t = ValueType(
        "flag", [](const void* p) { return Json(As<bool>(p)); },
        [](void* p, const Json& v) -> std::string {
            // 0 and 1 are not taken for false and true.
            if (!v.is_boolean()) return "expects true or false";
            As<bool>(p) = v.get<bool>();
            return {};
        });
    return t;
}

const TypeInfo& TextType() {
    static const TypeInfo t = ValueType(
        "text", [](const void* p) { return Json(As<std::string>(p)); },
        [](void* p, const Json& v) -> std::string {
            if (!v.is_string()) return "expects a text";
            As<std::string>(p) = v.get<std::string>();
            return {};
        });
    return t;
}

const TypeInfo& Vec2Type() {
    static const TypeInfo t = ValueType(
        "[x,y]",
        [](const void* p) {
            return Json::array({As<Vec2>(p).x, As<Vec2>(p).y});
        },
        [](void* p, const Json& v) -> std::string {
            float f[2];
            if (!ReadFloats(v, f, 2)) return "expects [x,y]";
            As<Vec2>(p) = {f[0], f[1]};
            return {};
        });
    return t;
}

const TypeInfo& Vec3Type() {
    static const TypeInfo t = ValueType(
        "[x,y,z]",
        [](const void* p) {
            const Vec3& v = As<Vec3>(p);
            return Json::array({v.x, v.y, v.z});
        },
        [](void* p, const Json& v) -> std::string {
            float f[3];
            if (!ReadFloats(v, f, 3)) return "expects [x,y,z]";
            As<Vec3>(p) = {f[0], f[1], f[2]};
            return {};
        });
    return t;
}

const TypeInfo& ColorType() {
    static const TypeInfo t = ValueType(
        "[r,g,b,a]",
        [](const void* p) {
            const Color& c = As<Color>(p);
            return Json::array({c.r, c.g, c.b, c.a});
        },
        [](void* p, const Json& v) -> std::string {
            float f[4];
            if (!ReadFloats(v, f, 4)) return "expects [r,g,b,a]";
            As<Color>(p) = {f[0], f[1], f[2], f[3]};
            return {};
        });
    return t;
}

const TypeInfo& SpriteType() {
    static const TypeInfo t = ValueType(
        "picture",
        [](const void* p) {
            const Sprite* s = As<Sprite*>(p);
            return s ? Json(s->name) : Json(nullptr);
        },
        [](void* p, const Json& v) -> std::string {
            // Null clears the picture, but FromJson skips null fields of a record, so this is
            // reached only for a list element or a direct call.
            if (!v.is_null()) return "a picture is set by the game, not by value";
            As<Sprite*>(p) = nullptr;
            return {};
        });
    return t;
}

const TypeInfo& ClipType() {
    static const TypeInfo t = ValueType(
        "sound clip",
        [](const void* p) {
            const AudioClip* c = As<AudioClip*>(p);
            return c ? Json(c->name) : Json(nullptr);
        },
        [](void*, const Json&) -> std::string { return "a sound clip is set by the game, not by value"; });
    // Unlike a picture, a clip refuses null as well.
    return t;
}

// The two functions turn the enum into an int and back, so one pair of lambdas serves enums of
// different types. The pointers are captured by value and need nothing kept alive.
TypeInfo EnumType(int (*get)(const void*), void (*set)(void*, int)) {
    return ValueType(
        "enum", [get](const void* p) { return Json(get(p)); },
        [set](void* p, const Json& v) -> std::string {
            if (!v.is_number_integer()) return "expects a whole number";
            set(p, v.get<int>());
            return {};
        });
}

// Walks the value by its description and calls itself for list elements and record fields. The
// address in value must match type, since nothing here can check it.
Json ToJson(const void* value, const TypeInfo& type) {
    switch (type.kind) {
    case Kind::Value:
        return type.read(value);
    case Kind::Object:
    case Kind::Component: {
        if (!type.target) return Json(type.name);
        // A reference is written as the name of its object, never as its contents, so objects that
        // point at each other cannot send the walk in circles. A component gives the name of the
        // object it sits on, and a null target falls through both casts to null.
        const Object* o = type.target(value);
        if (const auto* g = dynamic_cast<const GameObject*>(o)) return Json(g->name);
        if (const auto* c = dynamic_cast<const Component*>(o)) return Json(c->gameObject().name);
        return Json(nullptr);
    }
    case Kind::List: {
        Json array = Json::array();
        // The const_cast is there because at takes a mutable address; the walk itself only reads.
        for (std::size_t i = 0, n = type.size(value); i < n; ++i)
            array.push_back(ToJson(type.at(const_cast<void*>(value), i), *type.element));
        return array;
    }
    case Kind::Record: {
        Json object = Json::object();
        for (const FieldInfo& f : type.cls->fields)
            object[f.name] = ToJson(f.address(const_cast<void*>(value)), *f.type);
        return object;
    }
    }
    return Json(nullptr);
}

// Writes in place and stops at the first error, leaving what was already written. FromJsonText
// reads into a fresh record for this reason and copies it over only on success.
std::string FromJson(void* value, const TypeInfo& type, const Json& json) {
    switch (type.kind) {
    case Kind::Value:
        return type.write ? type.write(value, json) : "cannot be written";
    case Kind::List: {
        if (!json.is_array()) return "expects a list";
        if (!type.append) return "a list that cannot grow";
        // Records are read into fresh values, so a list to fill is always empty.
        if (type.size(value) != 0) return "reads only into an empty list";
        // append adds an element and returns its address, which is then filled in place.
        for (const Json& element : json) {
            if (std::string error = FromJson(type.append(value), *type.element, element); !error.empty())
                return error;
        }
        return {};
    }
    case Kind::Record: {
        if (!json.is_object()) return "expects an object";
        for (const FieldInfo& f : type.cls->fields) {
            auto found = json.find(f.name);
            // A missing or null field keeps the value it had, which in a fresh record is its
            // default. Only described fields are looked up, so unknown keys in the JSON are
            // ignored.
            if (found == json.end() || found->is_null()) continue;
            if (std::string error = FromJson(f.address(value), *f.type, *found); !error.empty())
                return f.name + ": " + error;
        }
        return {};
    }
    case Kind::Object:
    case Kind::Component:
        return "references are set by the game, not by value";
    }
    return "unknown kind";
}

// Only the address is kept, so info must live as long as the registry. With two classes of one
// name the first stays and the second is ignored.
void Registry::Add(const ClassInfo& info) {
    if (!Find(info.name)) classes_.push_back(&info);
}

const ClassInfo* Registry::Find(std::string_view name) const {
    for (const ClassInfo* c : classes_)
        if (c->name == name) return c;
    return nullptr;
}

// expected has to be worded exactly as in the test below to get the range message. For "whole
// number", 3000000000 is outside the range, while 1.5 is not a whole number.
std::string ArgumentError(const Json& arg, std::string_view expected) {
    // A number of the right kind was refused only because the parameter cannot hold it.
    if ((expected == "whole number" && arg.is_number_integer()) || (expected == "number" && arg.is_number()))
        return "argument " + arg.dump() + " is outside the range of a " + std::string(expected);
    return "argument " + arg.dump() + " is not a " + std::string(expected);
}

// Even without arguments values_ points at a list, an empty one, so it can be read without a null
// check. The list is const, so sharing it cannot let one holder change it for another.
Arguments::Arguments() : values_(std::make_shared<const std::vector<Json>>()) {}

Arguments::Arguments(std::initializer_list<std::int32_t> numbers)
    : values_(std::make_shared<const std::vector<Json>>(numbers.begin(), numbers.end())) {}

Arguments::Arguments(std::vector<Json> values)
    : values_(std::make_shared<const std::vector<Json>>(std::move(values))) {}

// Returns a reference to a list that lives until the program ends, so callers may hold on to it.
const std::vector<Json>& NoArguments() {
    static const std::vector<Json> none;
    return none;
}

std::size_t ArgumentCount(const std::vector<Json>& args) {
    return args.size();
}

// The index is not checked; it must be below ArgumentCount.
const Json& ArgumentAt(const std::vector<Json>& args, std::size_t index) {
    return args[index];
}

// The readers for flags, numbers and texts share one rule: on false, out keeps its old value.
bool ReadArgument(Component&, const Json& arg, bool& out) {
    if (!arg.is_boolean()) return false;
    out = arg.get<bool>();
    return true;
}

bool ReadArgument(Component&, const Json& arg, std::int32_t& out) {
    if (!arg.is_number_integer()) return false;
    // JSON keeps large positive numbers as unsigned. Read as signed, 18446744073709551615 would
    // turn into -1 and pass, so each kind is tested in its own type. A fraction such as 2.0 was
    // already refused above, unlike in IntType.
    if (arg.is_number_unsigned() ? !std::in_range<std::int32_t>(arg.get<std::uint64_t>())
                                 : !std::in_range<std::int32_t>(arg.get<std::int64_t>()))
        return false;
    out = arg.get<std::int32_t>();
    return true;
}

bool ReadArgument(Component&, const Json& arg, float& out) {
    if (!arg.is_number()) return false;
    // Written as a negated <= so that NaN fails too, as each comparison with it is false. 1e39 is
    // refused here instead of becoming infinity.
    if (!(std::abs(arg.get<double>()) <= std::numeric_limits<float>::max())) return false;
    out = arg.get<float>();
    return true;
}

bool ReadArgument(Component&, const Json& arg, std::string& out) {
    if (!arg.is_string()) return false;
    out = arg.get<std::string>();
    return true;
}

// Unlike the other readers this one overwrites out on failure, with null. Text of the wrong form
// and a Load that gives null are refused alike.
bool ReadArgument(Component& on, const Json& arg, Sprite*& out) {
    out = FindArgumentSprite(on, arg);
    return out != nullptr;
}

Sprite* FindArgumentSprite(Component& on, const Json& arg) {
    if (!arg.is_string()) return nullptr;
    const std::string text = arg.get<std::string>();
    if (!text.starts_with("sprite:")) return nullptr;
    // Drops the 7 characters of "sprite:", so "sprite:coin" loads "Sprites/coin" through the
    // resources of the component that receives the call.
    return on.resources().Load("Sprites/" + text.substr(7));
}

} // namespace platform
