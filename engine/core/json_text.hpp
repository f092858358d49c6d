#pragma once
// Reading JSON text from files we do not control (assets, a user's edits, a damaged
// disk). Every way a text can be bad ends in one error line that names the source and
// the place (line and column); nothing throws and nothing recurses on the input.
//
//   std::string why;
//   auto doc = engine::ParseJsonText(text, "levels/catalogue.json", &why);
//   if (!doc) LogError(why);

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Deeper nesting than this is refused before parsing. Our own files stay well inside it
// (a scene object costs two levels: the object and its "children" array), and it keeps
// every recursive walk of a document (printing, copying, comparing) far from the stack's end.
inline constexpr size_t kMaxJsonDepth = 512;

// The document, or nothing with *error set to "source: at line L, column C: what".
// Numbers too large for a double, bad syntax, bad UTF-8 and too deep nesting are errors.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, const std::string& source,
                                            std::string* error, size_t maxDepth = kMaxJsonDepth);

// "line L, column C" of a byte offset into text (both counted from 1).
std::string TextPlace(std::string_view text, size_t offset);

}  // namespace engine
