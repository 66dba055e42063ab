// The registry of names: every record and component declares its fields and operations once, and the
// JSON serialiser, the console, the button wiring and template copies all go through that table.
// Only the JSON library's declarations are seen here; platform/json.h brings its definitions.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/geometry.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace platform {

using Json = nlohmann::ordered_json;

class Component;
class GameObject;
struct Sprite;
struct AudioClip;
struct ClassInfo;

enum class Kind { Value, Object, Component, List, Record };

struct TypeInfo {
    Kind kind = Kind::Value;
    std::string name;
    // Values: read as JSON; write returns an error text, empty on success.
    std::function<Json(const void*)> read;
    std::function<std::string(void*, const Json&)> write;
    // References to scene objects and components.
    std::function<Object*(const void*)> target;
    std::function<bool(void*, Object*)> retarget;
    // Lists.
    const TypeInfo* element = nullptr;
    std::function<std::size_t(const void*)> size;
    std::function<void*(void*, std::size_t)> at;
    std::function<void*(void*)> append;
    // Records and components.
    const ClassInfo* cls = nullptr;
};

struct FieldInfo {
    std::string name;
    const TypeInfo* type = nullptr;
    // Null for a field kept elsewhere that is not there.
    std::function<void*(void*)> address;
};

struct OpInfo {
    std::string name;
    std::size_t arity = 0;
    // Runs the operation; a routine it returns is started on the component. Returns an error text.
    std::function<std::string(Component&, const std::vector<Json>&)> invoke;
};

struct ClassInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::function<Component*()> slot;
    std::function<std::unique_ptr<Component>(const Component&)> clone;

    const FieldInfo* Field(std::string_view n) const {
        for (const FieldInfo& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const OpInfo* Op(std::string_view n) const {
        for (const OpInfo& o : ops)
            if (o.name == n) return &o;
        return nullptr;
    }
};

template <class T> const TypeInfo& TypeOf();

// The fixed arguments of a call by name. Copies share one list, so whatever holds them compiles
// without the JSON library's definitions.
class Arguments {
public:
    Arguments();
    Arguments(std::initializer_list<std::int32_t> numbers);
    explicit Arguments(std::vector<Json> values);
    const std::vector<Json>& values() const { return *values_; }

private:
    std::shared_ptr<const std::vector<Json>> values_;
};

// Arguments of operations called by name: JSON values, pictures as "sprite:NAME".
std::string ArgumentError(const Json& arg, std::string_view expected);
Sprite* FindArgumentSprite(Component& on, const Json& arg);

// Each reads one argument of an operation, false when the value is not of that kind; a number the
// parameter cannot hold is refused, never cut down to its low bits.
bool ReadArgument(Component& on, const Json& arg, bool& out);
bool ReadArgument(Component& on, const Json& arg, std::int32_t& out);
bool ReadArgument(Component& on, const Json& arg, float& out);
bool ReadArgument(Component& on, const Json& arg, std::string& out);
bool ReadArgument(Component& on, const Json& arg, Sprite*& out);
std::size_t ArgumentCount(const std::vector<Json>& args);
const std::vector<Json>& NoArguments();
const Json& ArgumentAt(const std::vector<Json>& args, std::size_t index);

void StartRoutineOn(Component& owner, Routine routine);

// Builds a class's table; records and components describe themselves with one of these.
template <class C> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class F> ClassBuilder& Field(std::string name, F C::*member) {
        info_.fields.push_back(FieldInfo{std::move(name), &TypeOf<F>(), [member](void* self) -> void* {
                                             return &(static_cast<C*>(self)->*member);
                                         }});
        return *this;
    }

    // A field the class shows under its name that another object keeps: `where` finds it, or gives null
    // while it is not there.
    template <class F> ClassBuilder& Field(std::string name, F* (*where)(C&)) {
        info_.fields.push_back(FieldInfo{std::move(name), &TypeOf<F>(), [where](void* self) -> void* {
                                             return where(*static_cast<C*>(self));
                                         }});
        return *this;
    }

    // A class-wide instance slot, for the console and everything that reaches a controller by name.
    template <class S> ClassBuilder& Slot(S* slot) {
        info_.slot = [slot]() -> Component* { return slot->get(); };
        return *this;
    }

    template <class R, class... A> ClassBuilder& Op(std::string name, R (C::*fn)(A...)) {
        info_.ops.push_back(OpInfo{std::move(name), sizeof...(A),
                                   [fn](Component& self, const std::vector<Json>& args) -> std::string {
                                       return Invoke(static_cast<C&>(self), fn, args,
                                                     std::index_sequence_for<A...>{});
                                   }});
        return *this;
    }

private:
    template <class R, class... A, std::size_t... I>
    static std::string Invoke(C& self, R (C::*fn)(A...), const std::vector<Json>& args,
                              std::index_sequence<I...>) {
        if (ArgumentCount(args) != sizeof...(A))
            return "expects " + std::to_string(sizeof...(A)) + " argument(s), got " +
                   std::to_string(ArgumentCount(args));
        std::tuple<std::decay_t<A>...> values;
        std::string error;
        ((error.empty() && !ReadArgument(self, ArgumentAt(args, I), std::get<I>(values))
              ? (error = ArgumentError(ArgumentAt(args, I), TypeOf<std::decay_t<A>>().name), 0)
              : 0),
         ...);
        if (!error.empty()) return error;
        if constexpr (std::is_same_v<R, Routine>) {
            StartRoutineOn(self, (self.*fn)(std::get<I>(values)...));
        } else {
            (self.*fn)(std::get<I>(values)...);
        }
        return {};
    }

    ClassInfo& info_;
};

// ---- Type descriptions ----------------------------------------------------------------------------

template <class T>
concept DescribedRecord = !std::is_base_of_v<Component, T> && requires(ClassBuilder<T> & b) {
    T::Describe(b);
};

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Element = T; };

const TypeInfo& IntType();
const TypeInfo& FloatType();
const TypeInfo& BoolType();
const TypeInfo& TextType();
const TypeInfo& Vec2Type();
const TypeInfo& Vec3Type();
const TypeInfo& ColorType();
const TypeInfo& SpriteType();
const TypeInfo& SpriteListType();
const TypeInfo& ClipType();
// An enumeration stored as its whole number.
TypeInfo EnumType(int (*get)(const void*), void (*set)(void*, int));

template <class T> const ClassInfo& RecordClass() {
    static const ClassInfo info = [] {
        ClassInfo built;
        ClassBuilder<T> builder(built);
        T::Describe(builder);
        return built;
    }();
    return info;
}

template <class T> const TypeInfo& TypeOf() {
    if constexpr (std::is_same_v<T, std::int32_t>) {
        return IntType();
    } else if constexpr (std::is_same_v<T, float>) {
        return FloatType();
    } else if constexpr (std::is_same_v<T, bool>) {
        return BoolType();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return TextType();
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return Vec2Type();
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return Vec3Type();
    } else if constexpr (std::is_same_v<T, Color>) {
        return ColorType();
    } else if constexpr (std::is_same_v<T, Sprite*>) {
        return SpriteType();
    } else if constexpr (std::is_same_v<T, AudioClip*>) {
        return ClipType();
    } else if constexpr (std::is_enum_v<T>) {
        static const TypeInfo info =
            EnumType([](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); },
                     [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); });
        return info;
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        static const TypeInfo info = [] {
            TypeInfo t;
            t.kind = std::is_same_v<Target, GameObject> ? Kind::Object : Kind::Component;
            t.name = "reference";
            t.target = [](const void* p) -> Object* { return static_cast<const T*>(p)->get(); };
            t.retarget = [](void* p, Object* o) {
                auto* typed = dynamic_cast<Target*>(o);
                if (o && !typed) return false;
                *static_cast<T*>(p) = T(typed);
                return true;
            };
            return t;
        }();
        return info;
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        static const TypeInfo info = [] {
            TypeInfo t;
            t.kind = Kind::List;
            t.name = "list";
            t.element = &TypeOf<E>();
            t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
            t.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
            if constexpr (std::is_default_constructible_v<E>)
                t.append = [](void* p) -> void* { return &static_cast<T*>(p)->emplace_back(); };
            return t;
        }();
        return info;
    } else if constexpr (std::is_base_of_v<Component, T>) {
        static const TypeInfo info = [] {
            TypeInfo t;
            t.kind = Kind::Component;
            t.name = T::StaticClass().name;
            t.cls = &T::StaticClass();
            return t;
        }();
        return info;
    } else {
        static_assert(DescribedRecord<T>, "a field of a kind the registry does not know");
        static const TypeInfo info = [] {
            TypeInfo t;
            t.kind = Kind::Record;
            t.name = "record";
            t.cls = &RecordClass<T>();
            return t;
        }();
        return info;
    }
}

// ---- Generic walks over described values -----------------------------------------------------------

// A value as JSON: records as objects in field order, lists as arrays, references by object name.
Json ToJson(const void* value, const TypeInfo& type);
// Fills a value from JSON; missing record fields keep their value, unknown ones are ignored.
std::string FromJson(void* value, const TypeInfo& type, const Json& json);

// The names every class in a game is known by, for the console and the scene's wiring.
class Registry {
public:
    void Add(const ClassInfo& info);
    const ClassInfo* Find(std::string_view name) const;
    const std::vector<const ClassInfo*>& All() const { return classes_; }

private:
    std::vector<const ClassInfo*> classes_;
};

} // namespace platform

// Inside a component class: declares its registry table, described in the .cpp by Describe.
#define KNIFECASE_COMPONENT(Type)                                                                            \
public:                                                                                                      \
    static const ::platform::ClassInfo& StaticClass() {                                                      \
        static const ::platform::ClassInfo info = [] {                                                       \
            ::platform::ClassInfo built;                                                                     \
            built.name = #Type;                                                                              \
            built.clone = [](const ::platform::Component& c) -> std::unique_ptr<::platform::Component> {     \
                return std::make_unique<Type>(static_cast<const Type&>(c));                                  \
            };                                                                                               \
            ::platform::ClassBuilder<Type> builder(built);                                                   \
            Type::Describe(builder);                                                                         \
            return built;                                                                                    \
        }();                                                                                                 \
        return info;                                                                                         \
    }                                                                                                        \
    const ::platform::ClassInfo& Info() const override {                                                     \
        return StaticClass();                                                                                \
    }                                                                                                        \
    static void Describe(::platform::ClassBuilder<Type>& c);                                                 \
                                                                                                             \
private:
