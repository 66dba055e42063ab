// The shape reader's view of a parsed value of the nlohmann JSON library (plain or ordered). It names the
// library only inside the template, so it includes nothing of it: its users already have it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace knifecase::protocol {

template <class Json> class NlohmannView {
public:
    explicit NlohmannView(const Json& value) : value_(&value) {}

    bool IsObject() const { return value_->is_object(); }
    bool IsList() const { return value_->is_array(); }
    bool IsText() const { return value_->is_string(); }
    bool IsFlag() const { return value_->is_boolean(); }

    std::optional<std::int64_t> Whole() const {
        if (value_->is_number_unsigned()) {
            const auto number = value_->template get<std::uint64_t>();
            // Beyond 64 bits signed is beyond every range a shape asks for.
            if (number > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                return std::numeric_limits<std::int64_t>::max();
            return static_cast<std::int64_t>(number);
        }
        if (value_->is_number_integer()) return value_->template get<std::int64_t>();
        return std::nullopt;
    }

    template <class F> void Members(F f) const {
        for (auto it = value_->begin(); it != value_->end(); ++it)
            if (!f(std::string_view(it.key()), NlohmannView(it.value()))) return;
    }

    template <class F> void Elements(F f) const {
        for (const Json& element : *value_)
            if (!f(NlohmannView(element))) return;
    }

private:
    const Json* value_;
};

} // namespace knifecase::protocol
