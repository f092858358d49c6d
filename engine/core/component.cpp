/*
 * Connects a component to the current runtime: a change of the enabled flag is reported to it, and
 * delayed calls and sequences go to its scheduler with this component as their owner. Named
 * operations are looked up in the type's own table. CallOperation runs a plain one at once and
 * hands a sequence to StartSequence, which builds it from the argument and starts it under the
 * operation's name.
 */
#include "engine/core/component.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {

Component::~Component() {
  if (tasks_) Scheduler::Orphan(*this);
}

const std::string& Component::TypeName() const { return Type().name; }

Transform& Component::transform() const { return object_->transform(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // With no current runtime only the flag changes.
  if (Runtime::HasCurrent()) Runtime::Current().ComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy() && !destroyed_;
}

void Component::Invoke(std::string_view op, float seconds) {
  Runtime::Current().scheduler().Invoke(*this, std::string(op), seconds);
}

void Component::InvokeRepeating(std::string_view op, float seconds, float period) {
  // Zero and negative periods both reach the scheduler as -1.
  Runtime::Current().scheduler().Invoke(*this, std::string(op), seconds, period > 0 ? period : -1);
}

void Component::CancelInvoke(std::string_view op) {
  // The scheduler is given an empty name to cancel everything, as the overload below does, so an
  // empty op must stop here.
  if (op.empty()) return;
  Runtime::Current().scheduler().CancelInvoke(*this, op);
}

void Component::CancelInvoke() { Runtime::Current().scheduler().CancelInvoke(*this, ""); }

bool Component::IsInvoking(std::string_view op) const {
  return Runtime::Current().scheduler().IsInvoking(*this, op);
}

bool Component::StartSequence(std::string name, Sequence seq) {
  if (!object_ || !object_->activeInHierarchy() || destroyed_) {
    LogWarning("sequence \"" + name + "\" not started: " +
               (object_ ? object_->Path() : std::string("component")) + " is inactive");
    return false;
  }
  return Runtime::Current().scheduler().Start(*this, std::move(name), std::move(seq));
}

bool Component::StartSequence(std::string_view op, const Value& arg) {
  const OpInfo* info = Type().FindOp(op);
  if (!info || !info->isSequence) {
    LogWarning(TypeName() + " has no sequence \"" + std::string(op) + "\"");
    return false;
  }
  bool ok = false;
  // The factory reports an argument of the wrong type through ok; s is then dropped without being
  // started.
  Sequence s = info->seq(*this, arg, ok);
  if (!ok) {
    LogWarning("sequence \"" + std::string(op) + "\" of " + TypeName() + " does not take " + ValueTypeName(arg));
    return false;
  }
  return StartSequence(std::string(op), std::move(s));
}

void Component::StopSequence(std::string_view name) {
  // As in CancelInvoke, an empty name would stop every sequence.
  if (name.empty()) return;
  Runtime::Current().scheduler().Stop(*this, name);
}

void Component::StopAllSequences() { Runtime::Current().scheduler().Stop(*this, ""); }

bool Component::IsSequenceRunning(std::string_view name) const {
  return Runtime::Current().scheduler().IsRunning(*this, name);
}

bool Component::CallOperation(std::string_view op, const Value& arg) {
  const OpInfo* info = Type().FindOp(op);
  if (!info) return false;
  // A sequence is refused on an inactive object, so this can return false for an operation that
  // exists; a plain operation has no such check here.
  if (info->isSequence) return StartSequence(op, arg);
  if (!info->call(*this, arg)) {
    LogWarning("operation \"" + std::string(op) + "\" of " + TypeName() + " does not take " + ValueTypeName(arg));
    return false;
  }
  return true;
}

}  // namespace engine
