/*
 * Reads JSON object trees into checked node trees and builds live game objects from them. Reading
 * records each fault and carries on where it can, so one pass may report several, and a faulty
 * template is dropped at the end. Building creates the whole copy first while references wait in a
 * pending list, then assigns them, and only then ends the construction of the top object. A node
 * can stand for another template, whose tree is shared by pointer and adjusted through overrides.
 */
#include "engine/assets/Template.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/assets/JsonFieldBinder.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using nlohmann::json;

namespace template_detail {

// Each setting is optional, and an absent one leaves the transform as it is. Several of these can
// therefore be applied one over another, a later one winning only where it says something.
struct RectSettings {
    std::optional<Vector2> anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    std::optional<Vector3> localScale;
    std::optional<Vector4> stretch;  // insets left, bottom, right, top

    void ApplyTo(RectTransform& t) const {
        // Pivot first: stretching places the rectangle around it.
        if (pivot) t.SetPivot(*pivot);
        if (stretch) t.StretchToParent(stretch->x, stretch->y, stretch->z, stretch->w);
        // Explicit values come after the stretch, so a member given beside "stretch" has the last
        // word.
        if (anchorMin) t.SetAnchorMin(*anchorMin);
        if (anchorMax) t.SetAnchorMax(*anchorMax);
        if (sizeDelta) t.SetSizeDelta(*sizeDelta);
        if (anchoredPosition) t.SetAnchoredPosition(*anchoredPosition);
        if (localScale) t.SetLocalScale(*localScale);
    }
};

// fields keeps the component's whole JSON object, because the fields are bound from it again for
// every copy; place is kept for the error lines of those later bindings.
struct ComponentSpec {
    std::string type;
    json fields;
    bool enabled = true;
    std::string place;
};

}  // namespace template_detail

using template_detail::ComponentSpec;
using template_detail::RectSettings;

// When nested is set, tag, components and children stay at their defaults and are not used: the
// other template's root supplies them.
struct Template::Node {
    std::string name;  // for an instance of another template: its name after the override
    std::string tag = "Untagged";
    bool active = true;
    RectSettings rect;  // for an instance: applied over the other template's own settings
    std::vector<ComponentSpec> components;
    std::vector<Node> children;
    // Not owned. Every copy reads through this pointer, so the other template must outlive this
    // one.
    const Template* nested = nullptr;  // this node is an instance of that template
};

namespace {

void Report(const std::string& file, const std::string& place, const std::string& message) {
    Log::Error("{0}: {1}: {2}", file, place.empty() ? "/" : place, message);
}

}  // namespace

// One instance serves one Read and gathers its faults and reference paths. The functions that
// build a copy are static and pass their state along as parameters, so building changes nothing in
// the template.
struct TemplateBuilder {
    using Node = Template::Node;

    // Reading and checking.
    std::string file;
    bool ok = true;
    std::vector<std::pair<std::string, std::string>> paths;  // (place, path) of every reference

    void Fail(const std::string& place, const std::string& message) {
        ok = false;
        Report(file, place, message);
    }

    // Recursive because the root of a nested template may itself be an instance of a third one;
    // the children are those of the last template in the chain.
    static const std::vector<Node>& ChildrenOf(const Node& n) {
        return n.nested ? ChildrenOf(*n.nested->root_) : n.children;
    }

    // Walks down one name at a time; among siblings of the same name the first wins. "Panel/Title"
    // looks for Panel under the root, then for Title under Panel. Empty parts are skipped, so ""
    // gives the root itself and "/Panel//Title" means the same as "Panel/Title".
    static const Node* FindNode(const Node& root, std::string_view path) {
        const Node* cur = &root;
        while (!path.empty()) {
            std::size_t slash = path.find('/');
            std::string_view part = path.substr(0, slash);
            // Without a slash, slash + 1 would wrap round to 0 and return the same text again, and
            // the last name would be searched for once more below the node just found.
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            if (part.empty()) continue;
            const auto& children = ChildrenOf(*cur);
            auto it =
                std::find_if(children.begin(), children.end(), [&](const Node& c) { return c.name == part; });
            if (it == children.end()) return nullptr;
            cur = &*it;
        }
        return cur;
    }

    // Makes a misspelt member a fault instead of a setting that is silently ignored. Each unknown
    // member gets its own error line.
    void CheckMembers(const json& j, const std::string& place, std::initializer_list<const char*> allowed) {
        for (auto& [key, value] : j.items())
            if (std::none_of(allowed.begin(), allowed.end(), [&key = key](const char* a) { return key == a; }))
                Fail(place, "unknown member '" + key + "'");
    }

    // An absent key leaves out untouched, so callers put the default there first. A value of the
    // wrong type leaves it untouched too, but fails the template.
    void ReadText(const json& j, const char* key, const std::string& place, std::string& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_string())
            out = it->get<std::string>();
        else
            Fail(place + "/" + key, "expected a text");
    }

    void ReadBool(const json& j, const char* key, const std::string& place, bool& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_boolean())
            out = it->get<bool>();
        else
            Fail(place + "/" + key, "expected true or false");
    }

    void ReadRect(const json& j, const std::string& nodePlace, RectSettings& r) {
        auto it = j.find("rect");
        if (it == j.end()) return;
        std::string place = nodePlace + "/rect";
        // The text form is a shorthand for a plain stretch. Any other text falls through to the
        // object check below and fails there.
        if (it->is_string() && it->get<std::string>() == "stretch") {
            r.stretch = Vector4{};
            return;
        }
        if (!it->is_object()) {
            Fail(place, "expected an object or \"stretch\"");
            return;
        }
        const json& rect = *it;
        CheckMembers(
            rect, place,
            {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta", "localScale", "stretch"});
        auto vec2 = [&](const char* key, std::optional<Vector2>& out) {
            auto m = rect.find(key);
            if (m == rect.end()) return;
            Vector2 v;
            if (JsonValues::ReadVector2(*m, v))
                out = v;
            else
                Fail(place + "/" + key, "expected [x, y]");
        };
        vec2("anchorMin", r.anchorMin);
        vec2("anchorMax", r.anchorMax);
        vec2("pivot", r.pivot);
        vec2("anchoredPosition", r.anchoredPosition);
        vec2("sizeDelta", r.sizeDelta);
        if (auto m = rect.find("localScale"); m != rect.end()) {
            Vector3 v;
            if (JsonValues::ReadVector3(*m, v, 1))
                r.localScale = v;
            else
                Fail(place + "/localScale", "expected [x, y] or [x, y, z]");
        }
        // true means no insets, false is the same as leaving the member out, and [10, 0, 20, 0]
        // insets the left by 10 and the right by 20. The size is checked before any element is
        // read, so a list of three fails without being indexed.
        if (auto m = rect.find("stretch"); m != rect.end()) {
            float f[4] = {0, 0, 0, 0};
            bool good = m->is_boolean() || (m->is_array() && m->size() == 4);
            if (m->is_array())
                for (std::size_t i = 0; good && i < 4; ++i) good = JsonValues::ReadFloat((*m)[i], f[i]);
            if (!good)
                Fail(place + "/stretch", "expected true or insets [left, bottom, right, top]");
            else if (!m->is_boolean() || m->get<bool>())
                r.stretch = Vector4{f[0], f[1], f[2], f[3]};
        }
    }

    // A component is added to the node only if its type is known. Faults in its fields do not stop
    // it from being added, but they clear ok, so the template is still refused.
    void ReadComponent(const json& j, const std::string& place, Node& node) {
        if (!j.is_object()) {
            Fail(place, "expected an object");
            return;
        }
        auto type = j.find("type");
        if (type == j.end() || !type->is_string()) {
            Fail(place, "expected \"type\" with a component name");
            return;
        }
        ComponentSpec spec;
        spec.type = type->get<std::string>();
        spec.place = place;
        ReadBool(j, "enabled", place, spec.enabled);
        std::unique_ptr<Component> scratch = ComponentRegistry::Create(spec.type);
        if (!scratch) {
            Fail(place, "unknown component '" + spec.type + "'");
            return;
        }
        // A trial binding on a component of its own checks every field now, not at each copy.
        JsonFieldBinder binder(j, file, place);
        scratch->BindFields(binder);
        binder.CheckUnknownMembers(spec.type);
        // The binder keeps a flag of its own; without carrying it over, a template with bad fields
        // would load.
        if (!binder.ok()) ok = false;
        // The tree is still incomplete here, so the paths are only collected; Read looks them up
        // at the end.
        for (auto& ref : binder.references())
            for (std::size_t i = 0; i < ref.paths.size(); ++i)
                paths.emplace_back(ref.PlaceOf(i), ref.paths[i]);
        spec.fields = j;
        node.components.push_back(std::move(spec));
    }

    // defaultName is the template's name for the root and "GameObject" for children. An instance
    // of another template ignores it and starts from the name of that template's root.
    void ReadNode(const json& j, const std::string& place, const std::string& defaultName, Node& node) {
        if (!j.is_object()) {
            Fail(place, "expected an object");
            return;
        }
        if (auto t = j.find("template"); t != j.end()) {
            CheckMembers(j, place, {"template", "name", "active", "rect"});
            if (!t->is_string()) {
                Fail(place + "/template", "expected a template name");
                return;
            }
            std::string other = t->get<std::string>();
            // A nested template that fails to load fails this one too, so a template that was read
            // without faults has no null nested pointer where an instance was asked for.
            node.nested = Assets::Load<Template>(other);
            if (!node.nested) {
                Fail(place, "template '" + other + "' cannot be loaded");
                return;
            }
            // Build passes this node's name and active state on as overrides, so both must hold
            // the inherited values when the JSON does not give them.
            node.name = node.nested->root_->name;
            node.active = node.nested->root_->active;
            ReadText(j, "name", place, node.name);
            ReadBool(j, "active", place, node.active);
            ReadRect(j, place, node.rect);
            return;
        }
        CheckMembers(j, place, {"name", "tag", "active", "rect", "components", "children"});
        node.name = defaultName;
        ReadText(j, "name", place, node.name);
        ReadText(j, "tag", place, node.tag);
        ReadBool(j, "active", place, node.active);
        ReadRect(j, place, node.rect);
        if (auto c = j.find("components"); c != j.end()) {
            if (!c->is_array()) {
                Fail(place + "/components", "expected a list");
            } else {
                for (std::size_t i = 0; i < c->size(); ++i)
                    ReadComponent((*c)[i], place + "/components/" + std::to_string(i), node);
            }
        }
        if (auto c = j.find("children"); c != j.end()) {
            if (!c->is_array()) {
                Fail(place + "/children", "expected a list");
            } else {
                // Sized once before filling: each call writes into its own element, and a deeper
                // call resizes only that element's list, so the references stay valid.
                node.children.resize(c->size());
                for (std::size_t i = 0; i < c->size(); ++i)
                    ReadNode((*c)[i], place + "/children/" + std::to_string(i), "GameObject",
                             node.children[i]);
            }
        }
    }

    static std::unique_ptr<Template> Read(const std::string& name, const json& j, const std::string& file,
                                          const std::string& place) {
        TemplateBuilder b;
        b.file = file;
        std::unique_ptr<Template> t(new Template());
        t->name_ = name;
        t->file_ = file;
        t->root_ = std::make_unique<Node>();
        b.ReadNode(j, place, name, *t->root_);
        // Paths are checked last because they may name nodes that come later in the file, and only
        // on a tree without faults, so that one fault does not cause misleading path errors. The
        // loop goes on after a failure and reports every bad path.
        if (b.ok)
            for (auto& [refPlace, path] : b.paths)
                if (!FindNode(*t->root_, path)) b.Fail(refPlace, "path '" + path + "' resolves to nothing");
        if (!b.ok) return nullptr;
        return t;
    }

    // Building a copy.
    struct Overrides {
        // Null means that nothing outside overrides the value. The pointers lead into template
        // nodes, which must stay alive while the copy is built.
        const std::string* name = nullptr;
        const bool* active = nullptr;
        std::vector<const RectSettings*> rects;  // applied in order, over the node's own
    };
    // A reference waiting until the whole copy exists, since its target may be built later. file
    // points into the template that declared it, so the list must not outlive that template.
    struct Pending {
        GameObject* context;  // the root its paths start from
        const std::string* file;
        JsonFieldBinder::Reference ref;
    };

    // Creates one object and, recursively, its children. owner is the template the node was read
    // from and names the file in error lines. context is the root of that template's part of the
    // copy; null means that this object becomes it. top marks the outermost object and is passed
    // through instances, so it reaches the object really created.
    static GameObject* Build(const Template& owner, const Node& node, GameObject* parent, const Overrides& ov,
                             GameObject* context, bool top, std::vector<Pending>& pending) {
        if (node.nested) {
            // The outer template's overrides win over this node's, which win over the other template's.
            Overrides inner;
            inner.name = ov.name ? ov.name : &node.name;
            inner.active = ov.active ? ov.active : &node.active;
            // Applied from the inside out. If A's root is an instance of B and B's root an
            // instance of C, the object gets C's rect, then B's, then A's.
            inner.rects.push_back(&node.rect);
            inner.rects.insert(inner.rects.end(), ov.rects.begin(), ov.rects.end());
            // The null context makes the nested template's paths start from its own root, just as
            // they were checked when it was read.
            return Build(*node.nested, *node.nested->root_, parent, inner, nullptr, top, pending);
        }
        GameObject* go = GameObject::Create(ov.name ? *ov.name : node.name, parent);
        if (top) go->BeginConstruction();
        go->SetTag(node.tag);
        node.rect.ApplyTo(go->transform());
        for (const RectSettings* r : ov.rects) r->ApplyTo(go->transform());
        if (!context) context = go;
        for (const ComponentSpec& spec : node.components) {
            Component* c = go->AddComponent(spec.type);
            // A component that cannot be added is skipped, and the rest of the copy is still
            // built.
            if (!c) continue;
            JsonFieldBinder binder(spec.fields, owner.file_, spec.place);
            c->BindFields(binder);
            for (auto& ref : binder.references()) pending.push_back({context, &owner.file_, std::move(ref)});
            if (!spec.enabled) c->SetEnabled(false);
        }
        for (const Node& child : node.children) Build(owner, child, go, {}, context, false, pending);
        go->SetActive(ov.active ? *ov.active : node.active);
        return go;
    }

    // Reports a missing target or component but does not undo the copy; the reference is left to
    // what the binder's assign function does.
    static void Resolve(const Pending& p) {
        const auto& ref = p.ref;
        std::vector<GameObject*> targets;
        for (std::size_t i = 0; i < ref.paths.size(); ++i) {
            GameObject* target = p.context->Find(ref.paths[i]);
            if (!target) Report(*p.file, ref.PlaceOf(i), "path '" + ref.paths[i] + "' resolves to nothing");
            // Nulls are kept, so that targets and paths have the same indexes and the index from
            // assignList finds the right path.
            targets.push_back(target);
        }
        int missing = -1;
        if (!ref.list) {
            // The missing path was already reported above. Reading targets[0] relies on a single
            // reference having a path.
            if (!targets[0]) return;
            if (!ref.assign(targets[0])) missing = 0;
        } else {
            missing = ref.assignList(targets);
        }
        if (missing >= 0)
            Report(*p.file, ref.PlaceOf(missing),
                   "'" + ref.paths[missing] + "' has no component '" + ref.typeName + "'");
    }
};

// Defined here and not in the header because the unique_ptr to Node needs the complete type to
// delete it.
Template::Template() = default;
Template::~Template() = default;

std::unique_ptr<Template> Template::Parse(const std::string& name, std::string_view text) {
    std::string file = "templates/" + name + ".json";
    json j;
    try {
        j = json::parse(text);
    } catch (const std::exception& e) {
        // Any of the library's errors (a number out of range too); without its
        // "[json.exception.parse_error.101] " prefix.
        std::string what = e.what();
        if (auto close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
        Log::Error("{0}: invalid JSON: {1}", file, what);
        return nullptr;
    }
    // Kept apart from the parsing above, so the error line tells broken JSON from well-formed JSON
    // that could not be read.
    try {
        return TemplateBuilder::Read(name, j, file, "");
    } catch (const std::exception& e) {
        Log::Error("{0}: cannot be read: {1}", file, e.what());
        return nullptr;
    }
}

// Exceptions thrown while reading pass through to the caller here, whereas Parse catches them.
std::unique_ptr<Template> Template::FromJson(const std::string& name, const json& node,
                                             const std::string& file, const std::string& place) {
    return TemplateBuilder::Read(name, node, file, place);
}

// Returns null without an Engine. Problems with single components or references are only logged,
// and the copy is still returned.
GameObject* Template::Instantiate(GameObject* parent) const {
    if (!Engine::Current()) {
        Log::Error("{0}: cannot be instantiated without an Engine", file_);
        return nullptr;
    }
    std::vector<TemplateBuilder::Pending> pending;
    GameObject* root = TemplateBuilder::Build(*this, *root_, parent, {}, nullptr, true, pending);
    // Must come after the whole build, when every target exists, and before construction ends, so
    // that the components' first callbacks find their references set.
    for (const auto& p : pending) TemplateBuilder::Resolve(p);
    root->EndConstruction();
    return root;
}
