// Purchase controls by their registered field names.
#include "inventory/purchase.h"

#include <string>

#include "state/peers.h"

namespace inventory {

namespace {

constexpr const char* purchaseClass = "Buybutton";

void* FieldAddress(platform::Component& control, const char* name, const platform::FieldInfo** info) {
    *info = control.Info().Field(name);
    return *info ? (*info)->address(&control) : nullptr;
}

void WriteNumber(platform::Component& control, const char* name, std::int32_t value) {
    const platform::FieldInfo* info = nullptr;
    if (void* at = FieldAddress(control, name, &info); at && info->type->write) info->type->write(at, value);
}

// A label field: a text, or the text of an input field.
void WriteLabel(platform::Component& control, const char* name, const std::string& text) {
    const platform::FieldInfo* info = nullptr;
    void* at = FieldAddress(control, name, &info);
    if (!at || !info->type->target) return;
    platform::Object* target = info->type->target(at);
    if (auto* label = dynamic_cast<platform::Text*>(target)) label->text = text;
    if (auto* input = dynamic_cast<platform::InputField*>(target)) input->text = text;
}

} // namespace

platform::Component* PurchaseControl(const platform::GameObject* butbuy) {
    return butbuy ? state::ComponentOf(*butbuy, purchaseClass) : nullptr;
}

void SetUpPurchase(platform::Component& control, std::int32_t knifeId, std::int32_t price) {
    WriteNumber(control, "KnifeId", knifeId);
    WriteLabel(control, "cost", std::to_string(price));
    WriteNumber(control, "temp", price);
}

std::optional<std::int32_t> UnitPrice(platform::Component& control) {
    const platform::FieldInfo* info = nullptr;
    void* at = FieldAddress(control, "temp", &info);
    if (!at || !info->type->read) return std::nullopt;
    const platform::Json value = info->type->read(at);
    if (!value.is_number_integer()) return std::nullopt;
    return value.get<std::int32_t>();
}

void ResetSlotPurchase(const platform::Engine& engine) {
    platform::Component* control = state::Peer(engine, purchaseClass);
    if (!control) return;
    WriteLabel(*control, "IF", "1");
    if (const auto price = UnitPrice(*control)) WriteLabel(*control, "cost", std::to_string(*price));
}

} // namespace inventory
