// Console paths: from a controller's instance slot through fields, list elements and @pseudo-members.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace console {

// What a path step reached: a scene object, a component, or a field's value.
struct Node {
    platform::GameObject* object = nullptr;
    platform::Component* component = nullptr;
    void* at = nullptr;
    const platform::TypeInfo* type = nullptr;
    // A pseudo-member at the end of the path (without its '@').
    std::string pseudo;
};

struct Resolved {
    Node node;
    std::string error;
};

// Resolves every step; a trailing @pseudo-member is left in node.pseudo for reading or writing.
Resolved Resolve(const platform::Registry& registry, std::string_view path);
// Splits "A.b[2].@child[1].Op" into its steps, keeping indices with their names.
std::vector<std::string> SplitPath(std::string_view path);

// The value a get or list shows; an error text when there is none.
std::string Read(const Node& node, platform::Json& out);
std::string Write(const Node& node, const platform::Json& value);
// The elements of a list node.
std::string ReadList(const Node& node, platform::Json& out);

platform::Json ObjectSummary(const platform::GameObject& object);
platform::Json DumpTree(const platform::GameObject& object);

} // namespace console
