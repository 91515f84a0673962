#include "engine/Scene.h"

#include "engine/GameObject.h"

Scene::~Scene() = default;
