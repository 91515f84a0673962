/*
 * Destroying a scene destroys its root objects, which needs GameObject complete.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

Scene::Scene(std::string name) : name_(std::move(name)) {}
Scene::~Scene() = default;
