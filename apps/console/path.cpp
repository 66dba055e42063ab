// Resolution of console paths and reading or writing what they reach.
#include "apps/console/path.h"

#include <charconv>

#include "platform/json.h"
#include "platform/ui.h"

namespace console {

using platform::Component;
using platform::GameObject;
using platform::Json;
using platform::Kind;

// Dots inside brackets do not split. Shop.items[2].price gives Shop, items[2] and price. The last
// step is added even when empty, so an empty path gives one empty step and the result is never an
// empty list.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> steps;
    std::string current;
    int depth = 0;
    for (char ch : path) {
        if (ch == '[') depth++;
        if (ch == ']') depth--;
        if (ch == '.' && depth == 0) {
            steps.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    steps.push_back(current);
    return steps;
}

namespace {

// Turns a reference value into the object or component it points at.
std::string Settle(Node& node) {
    // Anything that is not a reference is left as it is and counts as success, so callers can
    // settle a node at any point.
    if (!node.type || (node.type->kind != Kind::Object && node.type->kind != Kind::Component)) return {};
    if (!node.type->target) return {};
    // Fetched before the node is reset, since node.at is what the reference is read from.
    platform::Object* target = node.type->target(node.at);
    node = Node{};
    // The node is already cleared here, so after an error it no longer points at the reference.
    if (!target) return "the reference is empty";
    // The casts decide what the node becomes. A target that is neither kind leaves it blank, and
    // Read then reports that there is nothing to read.
    if (auto* object = dynamic_cast<GameObject*>(target)) node.object = object;
    if (auto* component = dynamic_cast<Component*>(target)) node.component = component;
    return {};
}

// The scene object a node belongs to, or null for a plain value, a record or a list.
GameObject* ObjectOf(const Node& node) {
    if (node.object) return node.object;
    if (node.component) return &node.component->gameObject();
    return nullptr;
}

// Moves the node to the named field. What the node holds decides how the name is looked up: a
// field of the component, a field of the record, or for an object one of its components.
std::string Field(Node& node, const std::string& name) {
    if (node.component) {
        const platform::FieldInfo* f = node.component->Info().Field(name);
        if (!f) return node.component->Info().name + " has no field " + name;
        void* at = f->address(node.component);
        // A field can be declared and still have no address at the moment; reporting that keeps a
        // null address out of later reads and writes.
        if (!at) return node.component->Info().name + "." + name + " is not there";
        // The braces fill object, component, at, type and pseudo in that order. A node describes
        // one place only, so it is replaced whole and nothing of the old place lingers.
        node = Node{nullptr, nullptr, at, f->type, {}};
        return {};
    }
    if (node.type && node.type->kind == Kind::Record) {
        const platform::FieldInfo* f = node.type->cls->Field(name);
        if (!f) return "the record has no field " + name;
        // The address is computed from the record's own address in node.at before the node is
        // overwritten.
        node = Node{nullptr, nullptr, f->address(node.at), f->type, {}};
        return {};
    }
    if (node.object) {
        // A component of the object by its class name, or the first component with such a field.
        for (const auto& c : node.object->components()) {
            // Class names are tried on all components before any field name, so a field cannot
            // hide a component of the same name.
            if (c->Info().name == name) {
                node = Node{nullptr, c.get(), nullptr, nullptr, {}};
                return {};
            }
        }
        for (const auto& c : node.object->components()) {
            if (c->Info().Field(name)) {
                node = Node{nullptr, c.get(), nullptr, nullptr, {}};
                // The node now holds a component, so this call ends in the first branch and goes
                // no deeper.
                return Field(node, name);
            }
        }
        return "object " + node.object->name + " has nothing named " + name;
    }
    return "a value has no field " + name;
}

std::string Index(Node& node, std::size_t i) {
    if (!node.type || node.type->kind != Kind::List) return "not a list";
    const std::size_t count = node.type->size(node.at);
    // Indices start at 0, so index 3 in a list of 3 is already outside.
    if (i >= count) return "index " + std::to_string(i) + " is outside the list of " + std::to_string(count);
    // The new node is built from the old address and type before the assignment replaces them.
    node = Node{nullptr, nullptr, node.type->at(node.at, i), node.type->element, {}};
    return {};
}

// Splits "name[1][2]" into the name and its indices.
bool SplitIndices(const std::string& step, std::string& name, std::vector<std::size_t>& indices) {
    // Without a bracket open is npos: substr then takes the whole step and the loop does not run.
    const std::size_t open = step.find('[');
    name = step.substr(0, open);
    std::size_t at = open;
    while (at != std::string::npos && at < step.size()) {
        const std::size_t close = step.find(']', at);
        // After the first bracket only further bracket pairs may follow, so a[1]x is refused at
        // the x, and a[1 for its missing bracket.
        if (step[at] != '[' || close == std::string::npos) return false;
        std::size_t value = 0;
        const char* first = step.data() + at + 1;
        const char* last = step.data() + close;
        // from_chars takes neither blanks nor a sign for an unsigned value and reports overflow.
        // Together with the check that all characters were used, this refuses [], [-1], [ 1], [1x]
        // and numbers too large for size_t.
        auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || ptr != last || first == last) return false;
        indices.push_back(value);
        at = close + 1;
    }
    return true;
}

// Applies one path step to the node in place. After an error the node may be half changed; Resolve
// discards it and returns an empty one.
std::string Step(Node& node, const std::string& step, bool last) {
    std::string name;
    std::vector<std::size_t> indices;
    if (!SplitIndices(step, name, indices)) return "bad step " + step;
    // References are followed only when the path goes on, so a field that refers to an object
    // leads straight into that object.
    if (std::string e = Settle(node); !e.empty()) return e;
    if (name == "@child") {
        GameObject* object = ObjectOf(node);
        if (!object) return "@child needs a scene object";
        if (indices.empty()) return "@child needs an index";
        // The first index picks the child and is then removed; any others go to the loop below.
        // @child[2][0] therefore fails with "not a list", as a child is an object.
        GameObject* child = object->GetChild(indices[0]);
        if (!child) return "object " + object->name + " has no child " + std::to_string(indices[0]);
        node = Node{child, nullptr, nullptr, nullptr, {}};
        indices.erase(indices.begin());
    } else if (name == "@parent") {
        GameObject* object = ObjectOf(node);
        if (!object || !object->parent()) return "no parent";
        node = Node{object->parent(), nullptr, nullptr, nullptr, {}};
    } else if (name.starts_with("@")) {
        // Such a name is only stored here, beside the place it applies to; Read and Write give it
        // a meaning or refuse it. It is no place to continue from, so it has to come last.
        if (!last || !indices.empty()) return name + " must end the path";
        node.pseudo = name.substr(1);
        return {};
    } else if (std::string e = Field(node, name); !e.empty()) {
        return e;
    }
    for (std::size_t i : indices) {
        // Settling before each index follows a reference met on the way. The result of the last
        // index stays unsettled until the next step or the end of Resolve.
        if (std::string e = Settle(node); !e.empty()) return e;
        if (std::string e = Index(node, i); !e.empty()) return e;
    }
    return {};
}

} // namespace

// Walks from the live instance of a class to the place the path names. For Shop.items[2].price it
// takes the instance in Shop's slot, goes to element 2 of items, then to price. The node holds raw
// addresses, so it should be used at once and not kept across frames.
Resolved Resolve(const platform::Registry& registry, std::string_view path) {
    const std::vector<std::string> steps = SplitPath(path);
    std::string root;
    std::vector<std::size_t> rootIndices;
    // The first step must be a bare class name; an index on it is refused.
    if (steps.empty() || !SplitIndices(steps[0], root, rootIndices) || !rootIndices.empty())
        return {{}, "bad path " + std::string(path)};
    const platform::ClassInfo* cls = registry.Find(root);
    if (!cls) return {{}, "no class " + root};
    if (!cls->slot) return {{}, root + " has no instance slot"};
    // Asked anew on each call, so the path follows whichever instance is in the slot now.
    Component* instance = cls->slot();
    if (!instance) return {{}, "the instance slot of " + root + " is empty"};
    Node node{nullptr, instance, nullptr, nullptr, {}};
    for (std::size_t i = 1; i < steps.size(); ++i) {
        if (std::string e = Step(node, steps[i], i + 1 == steps.size()); !e.empty()) return {{}, e};
    }
    // Step has already settled the node under an @ name. A plain path may still end on a
    // reference, which is followed here so that Read sees the object; an empty one makes the path
    // fail.
    if (node.pseudo.empty()) {
        if (std::string e = Settle(node); !e.empty()) return {{}, e};
    }
    return {node, {}};
}

// Children are only counted here; DumpTree is the one that descends into them.
Json ObjectSummary(const GameObject& object) {
    return Json{{"name", object.name},
                {"active", object.activeSelf()},
                {"visible", object.activeInHierarchy()},
                {"tag", object.tag},
                {"children", object.childCount()}};
}

namespace {

std::string ReadPseudo(const Node& node, Json& out) {
    GameObject* object = ObjectOf(node);
    const std::string& p = node.pseudo;
    // Handled before the object check, because a list node has no scene object and would be
    // refused there.
    if (p == "count") {
        if (!node.type || node.type->kind != Kind::List) return "@count needs a list";
        out = node.type->size(node.at);
        return {};
    }
    if (!object) return "@" + p + " needs a scene object";
    // All three may be null. The conditions below test them, so an @ name whose component is
    // missing falls through to the error at the end.
    auto* text = object->GetComponent<platform::Text>();
    auto* input = object->GetComponent<platform::InputField>();
    auto* image = object->GetComponent<platform::Image>();
    if (p == "active")
        out = object->activeSelf();
    else if (p == "visible")
        out = object->activeInHierarchy();
    else if (p == "name")
        out = object->name;
    else if (p == "tag")
        out = object->tag;
    else if (p == "children")
        out = object->childCount();
    else if (p == "text" && (input || text))
        out = input ? input->text : text->text;
    else if (p == "sprite" && image)
        out = image->sprite ? Json(image->sprite->name) : Json(nullptr);
    else if (p == "fill" && image)
        out = image->fillAmount;
    else if (p == "color" && (text || image)) {
        // The condition guarantees one of the two; the image wins when both are present.
        const platform::Color c = image ? image->color : text->color;
        out = Json::array({c.r, c.g, c.b, c.a});
    } else if (p == "scale")
        out = Json::array({object->localScale.x, object->localScale.y, object->localScale.z});
    else if (p == "position") {
        const platform::Vec3 v = object->position();
        out = Json::array({v.x, v.y, v.z});
    } else if (p == "rotation")
        out = object->localRotation;
    else
        return "object " + object->name + " has no @" + p;
    return {};
}

} // namespace

std::string Read(const Node& node, Json& out) {
    // Must come first: a node with an @ name usually carries an object or component too, which the
    // branches below would read instead.
    if (!node.pseudo.empty()) return ReadPseudo(node, out);
    if (node.object) {
        out = ObjectSummary(*node.object);
        return {};
    }
    if (node.component) {
        // A component is read as its content where it has one: the text of an input field or Text,
        // the sprite name of an Image. Any other gives the summary of its object.
        if (auto* input = dynamic_cast<platform::InputField*>(node.component))
            out = input->text;
        else if (auto* text = dynamic_cast<platform::Text*>(node.component))
            out = text->text;
        else if (auto* image = dynamic_cast<platform::Image*>(node.component))
            out = image->sprite ? Json(image->sprite->name) : Json(nullptr);
        else
            out = ObjectSummary(node.component->gameObject());
        return {};
    }
    if (!node.type) return "nothing to read";
    if (node.type->kind == Kind::List) {
        // Just the size, so that reading a long list stays cheap; ReadList gives the elements.
        out = Json{{"count", node.type->size(node.at)}};
        return {};
    }
    out = platform::ToJson(node.at, *node.type);
    return {};
}

std::string ReadList(const Node& node, Json& out) {
    if (!node.pseudo.empty() || !node.type || node.type->kind != Kind::List) return "not a list";
    out = Json::array();
    for (std::size_t i = 0, n = node.type->size(node.at); i < n; ++i) {
        Node element{nullptr, nullptr, node.type->at(node.at, i), node.type->element, {}};
        // An empty reference becomes null instead of being left out, so positions in the reply
        // still match the indices of a path.
        if (std::string e = Settle(element); !e.empty()) {
            out.push_back(nullptr);
            continue;
        }
        Json value;
        // One element that cannot be read fails the whole list.
        if (std::string e = Read(element, value); !e.empty()) return e;
        out.push_back(value);
    }
    return {};
}

// Writes go to plain values and to two @ names; the rest is refused with a text. An empty result
// means the value was stored.
std::string Write(const Node& node, const Json& value) {
    if (!node.pseudo.empty()) {
        GameObject* object = ObjectOf(node);
        if (!object) return "@" + node.pseudo + " needs a scene object";
        if (node.pseudo == "active") {
            if (!value.is_boolean()) return "@active takes true or false";
            object->SetActive(value.get<bool>());
            return {};
        }
        if (node.pseudo == "text") {
            if (!value.is_string()) return "@text takes a text";
            // The input field is tried first, as in ReadPseudo, so reading @text back gives what
            // was written. This assigns the text directly, while the console's type command goes
            // through InputField::Type.
            if (auto* input = object->GetComponent<platform::InputField>())
                input->text = value.get<std::string>();
            else if (auto* text = object->GetComponent<platform::Text>())
                text->text = value.get<std::string>();
            else
                return "object " + object->name + " has no text";
            return {};
        }
        return "@" + node.pseudo + " cannot be written";
    }
    // Resolve has already followed a final reference, which leaves a node without a type.
    // References can therefore not be redirected from here, and records and lists are refused as
    // well.
    if (!node.type || node.type->kind != Kind::Value)
        return "only plain values and @text, @active can be set";
    return platform::FromJson(node.at, *node.type, value);
}

// Recurses through the whole subtree, inactive objects included. Optional keys appear only when
// there is something to show, which keeps the dump of a large scene short.
Json DumpTree(const GameObject& object) {
    Json entry{{"name", object.name}, {"active", object.activeSelf()}, {"tag", object.tag}};
    if (auto* text = object.GetComponent<platform::Text>()) entry["text"] = text->text;
    // Comes after Text on purpose of order: an object with both shows the input field's text, the
    // same preference as @text.
    if (auto* input = object.GetComponent<platform::InputField>()) entry["text"] = input->text;
    if (auto* image = object.GetComponent<platform::Image>(); image && image->sprite)
        entry["sprite"] = image->sprite->name;
    Json children = Json::array();
    for (const auto& child : object.children())
        children.push_back(DumpTree(*child));
    // A leaf has no children key at all, so readers must not expect an empty array.
    if (!children.empty()) entry["children"] = children;
    return entry;
}

} // namespace console
