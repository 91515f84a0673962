/*
 * Stores the scene's name and defines its destructor where GameObject.h is included.
 */
#include "engine/Scene.h"

#include "engine/GameObject.h"

Scene::Scene(std::string name) : name_(std::move(name)) {}
Scene::~Scene() = default;
