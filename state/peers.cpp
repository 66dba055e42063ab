// Instance-slot access by class name, through the registry tables.
#include "state/peers.h"

namespace state {

namespace {

// Resolves a class name to the live controller in its instance slot, then a field or operation
// name to its registry entry, and works on the controller through that entry. Peer is the first
// step of each by-name access, and FindField adds the field lookup for reading, writing and
// reference targets. A missing link ends in null, false or nothing, while an error from a call or
// a write goes to the engine's log.
struct PeerField {
    platform::Component* owner = nullptr;
    const platform::FieldInfo* field = nullptr;
    // Needs both pointers set, so callers test owner first.
    void* address() const { return field->address(owner); }
};

// Returns owner and field both set or both null, which is why callers check owner alone.
PeerField FindField(const platform::Engine& engine, std::string_view className, std::string_view name) {
    platform::Component* owner = Peer(engine, className);
    if (!owner) return {};
    const platform::FieldInfo* field = owner->Info().Field(name);
    if (!field) return {};
    return {owner, field};
}

} // namespace

platform::Component* Peer(const platform::Engine& engine, std::string_view className) {
    const platform::ClassInfo* info = engine.registry.Find(className);
    // A class can be registered without a slot function, and the slot itself may still hold null.
    if (!info || !info->slot) return nullptr;
    return info->slot();
}

bool CallPeer(platform::Engine& engine, std::string_view className, std::string_view op,
              const platform::Json& args) {
    platform::Component* owner = Peer(engine, className);
    if (!owner) return false;
    const platform::OpInfo* operation = owner->Info().Op(op);
    if (!operation) return false;
    // The arguments are passed by position, in the order of the JSON array.
    const std::vector<platform::Json> values(args.begin(), args.end());
    // A failed invocation is only logged: the result stays true, because it reports that the
    // operation was found, not that it succeeded.
    if (std::string error = operation->invoke(*owner, values); !error.empty())
        engine.Log(std::string(className) + "." + std::string(op) + ": " + error);
    return true;
}

platform::Object* PeerTarget(const platform::Engine& engine, std::string_view className,
                             std::string_view field) {
    const PeerField found = FindField(engine, className, field);
    // Only field types with a target accessor can refer to an object; a plain value field gives
    // null here.
    if (!found.owner || !found.field->type->target) return nullptr;
    return found.field->type->target(found.address());
}

platform::Json ReadPeer(const platform::Engine& engine, std::string_view className, std::string_view field) {
    const PeerField found = FindField(engine, className, field);
    // The nullptr becomes a JSON null, so a missing field and a stored null look alike to the
    // caller.
    if (!found.owner || !found.field->type->read) return nullptr;
    return found.field->type->read(found.address());
}

bool WritePeer(platform::Engine& engine, std::string_view className, std::string_view field,
               const platform::Json& value) {
    const PeerField found = FindField(engine, className, field);
    if (!found.owner || !found.field->type->write) return false;
    if (std::string error = found.field->type->write(found.address(), value); !error.empty()) {
        engine.Log(std::string(className) + "." + std::string(field) + ": " + error);
        return false;
    }
    return true;
}

std::optional<std::string> PeerText(const platform::Engine& engine, std::string_view className,
                                    std::string_view field) {
    // A string value wins; otherwise the field is tried as a reference to a label, then to an
    // input field.
    if (const platform::Json value = ReadPeer(engine, className, field); value.is_string())
        return value.get<std::string>();
    platform::Object* target = PeerTarget(engine, className, field);
    if (auto* label = dynamic_cast<platform::Text*>(target)) return label->text;
    if (auto* input = dynamic_cast<platform::InputField*>(target)) return input->text;
    return std::nullopt;
}

platform::Component* ComponentOf(const platform::GameObject& object, std::string_view className) {
    // Compares the registered name exactly, so asking for a base class does not find a component
    // of a derived one.
    for (const auto& component : object.components())
        if (component->Info().name == className) return component.get();
    return nullptr;
}

} // namespace state
