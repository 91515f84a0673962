#pragma once
// A loaded scene: an ordered list of root objects.
#include <memory>
#include <string>
#include <vector>

class GameObject;

class Scene {
public:
    // Out of line: the members need GameObject complete, and Engine.h users need not include it.
    explicit Scene(std::string name);
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    bool survivesLoads() const { return survivesLoads_; }

private:
    friend class GameObject;
    friend class Engine;
    std::string name_;
    bool survivesLoads_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};
