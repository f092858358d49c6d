#pragma once
// Copying a template into the scene: the one way to make a described object at run time.
// The copy's creation steps run at once; its first frame comes with the next frame.

#include "engine/core/math.hpp"
#include "engine/core/template.hpp"

namespace engine {

class Object;
class Transform;

// The template's own placement, relative to parent (or the world).
Object* Instantiate(const Template& t, Transform* parent = nullptr);
// World position and rotation given; parented when parent is set.
Object* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
// The rotation a template gives its own root (identity when it sets none), for copies
// placed at a point but keeping their authored turn.
Quat TemplateRotation(const Template& t);
// By asset name; logs and returns null when the template is missing.
Object* Instantiate(const std::string& templateName, Vec3 position, Quat rotation, Transform* parent = nullptr);

}  // namespace engine
