#pragma once
// Base of the scene singletons (GameManager, PlayerData, SoundManager, ...): one live
// copy per class, kept across scene loads, reached through Instance(). A copy placed in
// a scene that is loaded a second time removes its whole object when it is created, so
// the first copy and its settings stay in force.

#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"

namespace game {

template <class T>
class GenericSingletonClass : public engine::Behaviour {
 public:
  // The recorded copy; else the first live one of the loaded scenes; else a new empty
  // object named after the class carrying one with default fields. Never null.
  static T* Instance() {
    if (!Recorded()) instance_ = engine::FindFirst<T>();
    if (!Recorded()) {
      engine::Object* o = engine::CreateObject(T::StaticType().name);
      T* made = o->AddComponent<T>();  // its creation step records it
      if (!Recorded()) instance_ = made;
    }
    return instance_.get();
  }

  void OnCreate() override {
    if (Recorded() && instance_.get() != this) {
      engine::Destroy(&gameObject());
      return;
    }
    instance_ = static_cast<T*>(this);
    engine::Runtime::Current().DontDestroyOnLoad(&gameObject());
  }

 protected:
  // An object queued for destruction counts as gone: its replacement may already exist.
  static bool Recorded() {
    T* t = instance_.get();
    return t && !t->IsDestroyed() && !t->gameObject().IsDestroyed();
  }

 private:
  static inline engine::Ref<T> instance_;
};

}  // namespace game
