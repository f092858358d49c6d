/*
 * Binds each curve of a clip to the object, component or field it drives, then writes sampled
 * values there. Play builds the bindings through Resolve and applies time zero; each Advance moves
 * the time, samples it and hands every binding to Apply. Targets are held as Ref and tested before
 * use, because they may be destroyed while the clip runs.
 */
#include "engine/anim/clip_player.hpp"

#include <cmath>

#include "engine/anim/color_target.hpp"
#include "engine/core/log.hpp"
#include "engine/core/reflect.hpp"

namespace engine {

void ClipPlayer::Play(const AnimationClip& clip, Object& root, const std::string& owner) {
  clip_ = clip;
  time_ = 0;
  playing_ = clip.Valid();
  bindings_.clear();
  owner_ = owner;
  root_ = Ref<Object>(&root);
  if (!playing_) return;
  for (const AnimationCurve& c : clip_.curves()) {
    Binding b;
    // Points at a curve reached through clip_, so bindings_ is emptied and rebuilt whenever clip_
    // is replaced.
    b.curve = &c;
    // Quietly for now: a component added later in the same step may be the target.
    Resolve(b, false);
    bindings_.push_back(b);
  }
  // A step of zero writes the first values but does not trigger the reporting retry in Advance.
  Advance(0);
}

void ClipPlayer::Resolve(Binding& b, bool report) {
  const AnimationCurve& c = *b.curve;
  b.tried = report;
  auto miss = [&](const std::string& why) {
    if (report)
      LogWarning(owner_ + ": clip \"" + clip_.name() + "\" curve \"" + c.property + "\"" +
                 (c.path.empty() ? "" : " of \"" + c.path + "\"") + ": " + why + "; skipped");
  };
  Object* target = root_.get();
  if (!target) return;
  if (!c.path.empty()) {
    Transform* t = target->transform().Find(c.path);
    if (!t) return miss("no such child");
    target = &t->gameObject();
  }
  b.target = Ref<Object>(target);
  // Taken once at binding time: a rotation curve supplies only z, and Apply puts these x and y
  // turns back beside it.
  b.baseEuler = target->transform().localEulerAngles();
  if (c.kind == AnimProperty::Color || c.kind == AnimProperty::Alpha) {
    for (auto& comp : target->components()) {
      if (comp->IsDestroyed()) continue;
      if (auto* ct = dynamic_cast<ColorTarget*>(comp.get())) {
        b.component = Ref<Component>(comp.get());
        b.color = ct;
        b.ok = true;
        return;
      }
    }
    return miss("the object has nothing coloured");
  }
  if (c.kind == AnimProperty::Field) {
    Component* comp = target->GetComponentByTypeName(c.typeName);
    if (!comp) return miss("the object has no " + c.typeName);
    const FieldInfo* f = comp->Type().FindField(c.fieldName, &b.fieldOwner);
    if (!f) return miss(c.typeName + " has no field \"" + c.fieldName + "\"");
    WriteContext wctx;
    // The current value is written out only to learn its JSON type, which decides how Apply
    // converts samples for this field.
    Json now = f->write(b.fieldOwner->cast(comp), wctx);
    if (now.is_boolean()) b.fieldKind = FieldKind::Bool;
    else if (now.is_number_integer()) b.fieldKind = FieldKind::Int;
    else if (now.is_number_float()) b.fieldKind = FieldKind::Float;
    else return miss("the field is not a number");
    b.component = Ref<Component>(comp);
    b.field = f;
  }
  b.ok = true;
}

bool ClipPlayer::Advance(double dt) {
  if (!playing_) return false;
  // The first positive step gives each unbound curve its one reporting retry; Resolve sets tried,
  // so later steps skip it.
  if (dt > 0)
    for (Binding& b : bindings_)
      if (!b.ok && !b.tried) Resolve(b, true);
  time_ += dt;
  bool ended = false;
  float t = clip_.ClipTime(time_, ended);
  for (Binding& b : bindings_) Apply(b, t);
  // Cleared after Apply has run, so the step that ends the clip still writes its last values.
  if (ended) playing_ = false;
  return ended;
}

void ClipPlayer::Apply(Binding& b, float t) {
  if (!b.ok) return;
  Object* o = b.target.get();
  if (!o) return;
  const AnimationCurve& c = *b.curve;
  float v[4] = {0, 0, 0, 0};
  c.Evaluate(t, v);
  Transform& tr = o->transform();
  switch (c.kind) {
    case AnimProperty::Position:
    case AnimProperty::Scale: {
      bool pos = c.kind == AnimProperty::Position;
      Vec3 cur = pos ? tr.localPosition() : tr.localScale();
      float* axes[3] = {&cur.x, &cur.y, &cur.z};
      // Starting from the current vector keeps the axes that are not animated: axis 1 with a
      // sample of 5 turns (1, 2, 3) into (1, 5, 3).
      if (c.axis >= 0) {
        *axes[c.axis] = v[0];
      } else {
        for (int i = 0; i < c.width; ++i) *axes[i] = v[i];
      }
      if (pos) tr.SetLocalPosition(cur);
      else tr.SetLocalScale(cur);
      break;
    }
    case AnimProperty::Rotation:
      tr.SetLocalRotation(Quat::Euler(b.baseEuler.x, b.baseEuler.y, v[0]));
      break;
    case AnimProperty::Color:
    case AnimProperty::Alpha: {
      // The raw color pointer cannot tell that its component is gone; the Ref can, so it is tested
      // first.
      if (!b.component) return;
      Color col = b.color->GetColor();
      if (c.kind == AnimProperty::Alpha) {
        col.a = v[0];
      } else {
        col.r = v[0];
        col.g = v[1];
        col.b = v[2];
        if (c.width == 4) col.a = v[3];
      }
      b.color->SetColor(col);
      break;
    }
    case AnimProperty::Field: {
      Component* comp = b.component.get();
      if (!comp) return;
      Json j;
      switch (b.fieldKind) {
        case FieldKind::Float: j = v[0]; break;
        // Rounds to the nearest whole number, halves away from zero: 2.4 gives 2 and 2.5 gives 3.
        // A bool turns true from 0.5 up.
        case FieldKind::Int: j = static_cast<long long>(std::lround(v[0])); break;
        case FieldKind::Bool: j = v[0] >= 0.5f; break;
      }
      ReadContext rctx;
      try {
        b.field->read(b.fieldOwner->cast(comp), j, rctx);
      } catch (const FieldError& e) {
        LogWarning(owner_ + ": clip \"" + clip_.name() + "\" cannot set " + c.property + ": " + e.what());
        b.ok = false;
      }
      break;
    }
  }
}

}  // namespace engine
