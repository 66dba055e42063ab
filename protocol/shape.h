// A JSON shape written as data (fields, each with its kind) and the one strict reader that holds a parsed
// value against it. The reader walks any JSON library's values through a small view, so the game's loads
// and the server's check read by the same rules and name a fault in the same way.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace knifecase::protocol {

// Texts is a list of texts; List a list of objects of `elements`; Object one object of `elements`.
// An object's shape holds at most 64 fields.
enum class Kind { Integer, Flag, Text, Texts, List, Object };

struct Field {
    std::string_view name;
    Kind kind;
    std::span<const Field> elements = {};
    // An Integer's range, both ends included; a list's `most` is the most elements it may hold.
    std::int64_t least = std::numeric_limits<std::int32_t>::min();
    std::int64_t most = std::numeric_limits<std::int32_t>::max();
};

// What a reading lets pass besides the declared fields with their kinds.
struct Rules {
    bool missingAllowed = false;    // a field left out keeps its empty value
    bool undeclaredAllowed = false; // a field the shape does not declare is ignored
};

inline constexpr Rules exactRules{false, false};

enum class Fault { WrongKind, Missing, Undeclared, OutOfRange, TooMany };

struct ShapeError {
    std::string where; // "shopList[3].bought"; empty for the value as a whole
    Fault fault = Fault::WrongKind;
    Kind kind = Kind::Object;         // the kind the value must have (WrongKind, Missing)
    std::int64_t least = 0, most = 0; // the range it must lie in (OutOfRange), the most elements (TooMany)

    // "shopList[3].bought is not true or false", "knifeID is missing", "extra is not declared",
    // "pending.case is not from 0 to 22", "history holds more than 200 elements".
    std::string Text() const;
};

// The kind in words: "a 32-bit integer", "true or false", "a text", "a list", "an object".
std::string_view KindWords(Kind kind);

// Where a value sits, put into words only for an error.
struct Where {
    const Where* parent = nullptr;
    std::string_view field;
    std::size_t index = 0; // in a list, when `field` is empty

    std::string Text() const {
        if (!parent) return "";
        std::string above = parent->Text();
        if (field.empty()) return above + "[" + std::to_string(index) + "]";
        return above.empty() ? std::string(field) : above + "." + std::string(field);
    }
};

// View is a parsed JSON value: IsObject(), IsList(), IsText(), IsFlag(), Whole() (an optional 64-bit
// whole number, none for fractions and non-numbers), Members(f) calling f(key, value) and Elements(f)
// calling f(value) in order until f returns false.
template <class View> class ShapeReader {
public:
    // Reading stops once maxErrors faults are found.
    explicit ShapeReader(Rules rules, std::size_t maxErrors = 1) : rules_(rules), maxErrors_(maxErrors) {}

    // True when the value is an object of these fields by the rules; errors() says what is not.
    bool ReadObject(const View& value, std::span<const Field> fields, const Where& where = {}) {
        const std::size_t before = errors_.size();
        if (!value.IsObject()) return Fail(where, Fault::WrongKind, Kind::Object);
        std::bitset<64> seen;
        value.Members([&](std::string_view key, const View& member) {
            std::size_t i = 0;
            while (i < fields.size() && fields[i].name != key)
                ++i;
            if (i == fields.size()) {
                if (!rules_.undeclaredAllowed) Fail(Where{&where, key}, Fault::Undeclared, Kind::Object);
            } else {
                if (i < seen.size()) seen.set(i);
                ReadValue(member, fields[i], Where{&where, fields[i].name});
            }
            return !Full();
        });
        for (std::size_t i = 0; i < fields.size() && i < seen.size() && !rules_.missingAllowed && !Full();
             ++i)
            if (!seen[i]) Fail(Where{&where, fields[i].name}, Fault::Missing, fields[i].kind);
        return errors_.size() == before;
    }

    const std::vector<ShapeError>& errors() const { return errors_; }

private:
    void ReadValue(const View& value, const Field& field, const Where& where) {
        switch (field.kind) {
        case Kind::Integer: {
            const auto whole = value.Whole();
            if (!whole || *whole < std::numeric_limits<std::int32_t>::min() ||
                *whole > std::numeric_limits<std::int32_t>::max())
                Fail(where, Fault::WrongKind, Kind::Integer);
            else if (*whole < field.least || *whole > field.most)
                Fail(where, Fault::OutOfRange, Kind::Integer, field.least, field.most);
            return;
        }
        case Kind::Flag:
            if (!value.IsFlag()) Fail(where, Fault::WrongKind, Kind::Flag);
            return;
        case Kind::Text:
            if (!value.IsText()) Fail(where, Fault::WrongKind, Kind::Text);
            return;
        case Kind::Object:
            ReadObject(value, field.elements, where);
            return;
        case Kind::Texts:
        case Kind::List:
            ReadList(value, field, where);
            return;
        }
    }

    void ReadList(const View& value, const Field& field, const Where& where) {
        if (!value.IsList()) {
            Fail(where, Fault::WrongKind, field.kind);
            return;
        }
        std::size_t index = 0;
        value.Elements([&](const View& element) {
            if (static_cast<std::int64_t>(index) >= field.most) {
                Fail(where, Fault::TooMany, field.kind, 0, field.most);
                return false;
            }
            const Where at{&where, {}, index++};
            if (field.kind == Kind::List)
                ReadObject(element, field.elements, at);
            else if (!element.IsText())
                Fail(at, Fault::WrongKind, Kind::Text);
            return !Full();
        });
    }

    bool Fail(const Where& where, Fault fault, Kind kind, std::int64_t least = 0, std::int64_t most = 0) {
        if (!Full()) errors_.push_back(ShapeError{where.Text(), fault, kind, least, most});
        return false;
    }

    bool Full() const { return errors_.size() >= maxErrors_; }

    Rules rules_;
    std::size_t maxErrors_;
    std::vector<ShapeError> errors_;
};

inline std::string_view KindWords(Kind kind) {
    switch (kind) {
    case Kind::Integer:
        return "a 32-bit integer";
    case Kind::Flag:
        return "true or false";
    case Kind::Text:
        return "a text";
    case Kind::Texts:
        return "a list of texts";
    case Kind::List:
        return "a list";
    case Kind::Object:
        return "an object";
    }
    return "a value";
}

inline std::string ShapeError::Text() const {
    if (where.empty()) return "not a JSON object";
    switch (fault) {
    case Fault::Missing:
        return where + " is missing";
    case Fault::Undeclared:
        return where + " is not declared";
    case Fault::OutOfRange:
        return where + " is not from " + std::to_string(least) + " to " + std::to_string(most);
    case Fault::TooMany:
        return where + " holds more than " + std::to_string(most) + " elements";
    case Fault::WrongKind:
        break;
    }
    return where + " is not " + std::string(KindWords(kind));
}

} // namespace knifecase::protocol
