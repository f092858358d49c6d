#pragma once
// A template object: an object description (JSON) that is copied into the scene at run
// time. Level content, bullets, effects and icons are templates. Copying is done by
// engine::Instantiate (engine/scene/instantiate.hpp).

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace engine {

class Template {
 public:
  Template() = default;
  Template(std::string name, std::shared_ptr<const nlohmann::json> data, std::string file = "")
      : name_(std::move(name)), data_(std::move(data)), file_(std::move(file)) {}
  bool Valid() const { return data_ != nullptr; }
  explicit operator bool() const { return Valid(); }
  const std::string& name() const { return name_; }
  // The file it was read from (empty for one made in memory); errors name it.
  const std::string& file() const { return file_; }
  const nlohmann::json& data() const { return *data_; }
  const std::shared_ptr<const nlohmann::json>& shared() const { return data_; }

 private:
  std::string name_;
  std::shared_ptr<const nlohmann::json> data_;
  std::string file_;
};

// Template fields name templates by asset name; the scene layer's store resolves them
// and hands its look-up in when it is linked. Without one, every name is an error.
using TemplateLookup = Template (*)(const std::string& name, std::string* error);
void SetTemplateLookup(TemplateLookup lookup);
Template LookUpTemplate(const std::string& name, std::string* error);

}  // namespace engine
