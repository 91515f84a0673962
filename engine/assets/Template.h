#pragma once
// An object template: a tree of objects with their rect settings, components and field values,
// read from assets/templates/<name>.json (format: assets/templates/README.md). Assets::Load<Template>
// loads each name once, so the pointer is the template's identity; Instantiate builds a fresh deep
// copy each time. A template is checked completely when it is read: any fault is an error line
// naming the file and the place, and the template loads as null.
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>

class GameObject;

class Template {
public:
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    // The asset name.
    const std::string& name() const { return name_; }
    // How error lines name the file: "templates/<name>.json".
    const std::string& file() const { return file_; }

    // A new copy under parent (keeping the template's local rect settings), or a root of the
    // active scene. Every component is created, its fields bound and every reference resolved
    // inside the copy before the first OnCreate/OnEnable runs.
    GameObject* Instantiate(GameObject* parent = nullptr) const;

    // Reads a template file; nested templates are loaded through Assets::Load<Template>.
    static std::unique_ptr<Template> Parse(const std::string& name, std::string_view json);
    // One object of a larger file (a scene's root objects); place is its JSON pointer there.
    static std::unique_ptr<Template> FromJson(const std::string& name, const nlohmann::json& node,
                                              const std::string& file, const std::string& place);

    struct Node;

private:
    friend struct TemplateBuilder;
    Template();
    std::string name_, file_;
    std::unique_ptr<Node> root_;
};
