#include "engine/core/json_text.hpp"

#include <algorithm>

namespace engine {

namespace {

// The byte where nesting first goes deeper than maxDepth, outside strings; npos if never.
// A plain scan: it must not recurse, and it runs before the parser builds anything.
size_t TooDeepAt(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Finds where and why the parser stopped; only run once a parse has failed.
struct ErrorLocator {
  using Json = nlohmann::json;
  size_t position = 0;  // where the offending token starts
  std::string message;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
  bool string(Json::string_t&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(size_t) { return true; }
  bool key(Json::string_t&) { return true; }
  bool end_object() { return true; }
  bool start_array(size_t) { return true; }
  bool end_array() { return true; }
  bool parse_error(size_t end, const std::string& token, const nlohmann::detail::exception& ex) {
    // A number out of range is whole when it is judged; anything else stops at the byte
    // that broke it, the last one read.
    const bool range = dynamic_cast<const nlohmann::detail::out_of_range*>(&ex) != nullptr;
    const size_t back = range ? token.size() : 1;
    position = end >= back ? end - back : 0;
    message = ex.what();
    return false;
  }
};

// "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error ..." ->
// "syntax error ...": the place is said once, by us.
std::string Plain(std::string message) {
  if (message.starts_with("[json.exception.")) {
    if (size_t end = message.find("] "); end != std::string::npos) message.erase(0, end + 2);
  }
  if (message.starts_with("parse error")) {
    if (size_t colon = message.find(": "); colon != std::string::npos) message.erase(0, colon + 2);
  }
  return message;
}

}  // namespace

std::string TextPlace(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  const size_t lineStart = before.rfind('\n');
  const size_t column = lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::optional<nlohmann::json> ParseJsonText(std::string_view text, const std::string& source,
                                            std::string* error, size_t maxDepth) {
  auto fail = [&](size_t at, const std::string& what) -> std::optional<nlohmann::json> {
    if (error) *error = source + ": at " + TextPlace(text, at) + ": " + what;
    return std::nullopt;
  };
  if (size_t deep = TooDeepAt(text, maxDepth); deep != std::string_view::npos)
    return fail(deep, "nested deeper than " + std::to_string(maxDepth) + " levels");
  // Without exceptions: a number out of a double's range is not a parse error, and
  // would otherwise escape a catch of parse errors.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_discarded()) return doc;
  ErrorLocator where;
  nlohmann::json::sax_parse(text, &where);
  return fail(where.position,
              where.message.empty() ? "not valid JSON" : "not valid JSON: " + Plain(where.message));
}

}  // namespace engine
