#pragma once
// A template object: an object description (JSON) that is copied into the scene at run
// time. Level content, bullets, effects and icons are templates. Copying is done by
// engine::Instantiate (engine/scene/instantiate.hpp).

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Template {
 public:
  Template() = default;
  Template(std::string name, std::shared_ptr<const nlohmann::json> data)
      : name_(std::move(name)), data_(std::move(data)) {}
  bool Valid() const { return data_ != nullptr; }
  explicit operator bool() const { return Valid(); }
  const std::string& name() const { return name_; }
  const nlohmann::json& data() const { return *data_; }
  const std::shared_ptr<const nlohmann::json>& shared() const { return data_; }

 private:
  std::string name_;
  std::shared_ptr<const nlohmann::json> data_;
};

}  // namespace engine
