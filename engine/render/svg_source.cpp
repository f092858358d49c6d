/*
 * Reads the size an SVG document gives itself, and rewrites a document so that it fills a chosen
 * number of pixels. Both jobs parse the text through Root, which also words the reason when it is
 * refused. SvgAtPixelSize first calls ReadSvgSize and returns an empty string when that finds no
 * size.
 */
#include "engine/render/svg_source.hpp"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace engine {

namespace {
// A length in pixels; false for relative or malformed lengths.
bool ParseLength(const char* s, float& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (end == s || !std::isfinite(v)) return false;
  while (*end == ' ') ++end;
  struct Unit {
    const char* name;
    double px;
  };
  // The whole rest of the string must match a name, so "50%" or "2em" is refused, while a bare
  // number matches the empty name. "72pt" gives 96 pixels.
  static const Unit kUnits[] = {{"", 1}, {"px", 1}, {"pt", 96.0 / 72}, {"pc", 16}, {"mm", 96 / 25.4},
                                {"cm", 96 / 2.54}, {"in", 96}};
  for (const Unit& u : kUnits) {
    if (std::strcmp(end, u.name) == 0) {
      out = static_cast<float>(v * u.px);
      // Zero and negative lengths count as not given, as does a value too large for a float.
      return out > 0 && std::isfinite(out);
    }
  }
  return false;
}

// viewBox="min-x min-y width height" (commas or spaces between).
bool ParseViewBox(const char* s, float box[4]) {
  if (!s) return false;
  for (int i = 0; i < 4; ++i) {
    while (*s == ' ' || *s == ',' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (end == s || !std::isfinite(v)) return false;
    box[i] = static_cast<float>(v);
    s = end;
  }
  // The origin may be negative, but the sides must be positive, since ReadSvgSize divides by them.
  return box[2] > 0 && box[3] > 0;
}

pugi::xml_node Root(pugi::xml_document& doc, const std::string& text, std::string& problem) {
  pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
  if (!r) {
    problem = std::string("not readable XML (") + r.description() + " at byte " + std::to_string(r.offset) + ")";
    return {};
  }
  // The node points into doc, so the caller must keep doc alive while using it.
  pugi::xml_node root = doc.document_element();
  if (std::strcmp(root.name(), "svg") != 0) {
    problem = "its root element is not <svg>";
    return {};
  }
  return root;
}
}  // namespace

SvgSize ReadSvgSize(const std::string& text) {
  SvgSize out;
  pugi::xml_document doc;
  pugi::xml_node root = Root(doc, text, out.problem);
  if (!root) return out;
  float w = 0, h = 0, box[4] = {0, 0, 0, 0};
  bool hasW = ParseLength(root.attribute("width").value(), w);
  bool hasH = ParseLength(root.attribute("height").value(), h);
  bool hasBox = ParseViewBox(root.attribute("viewBox").value(), box);
  if (!hasW && !hasH) {
    if (!hasBox) {
      out.problem = "it has no size (width and height, or a viewBox)";
      return out;
    }
    w = box[2];
    h = box[3];
  } else if (!hasW || !hasH) {
    if (!hasBox) {
      out.problem = std::string("it gives its ") + (hasW ? "width" : "height") + " only, and no viewBox";
      return out;
    }
    // The missing side follows the viewBox's shape: width 200 with a 100 x 50 box gives height
    // 100.
    if (hasW) h = w * box[3] / box[2];
    else w = h * box[2] / box[3];
  }
  out.width = w;
  out.height = h;
  out.ok = true;
  return out;
}

std::string SvgAtPixelSize(const std::string& text, int w, int h) {
  if (w <= 0 || h <= 0) return {};
  SvgSize own = ReadSvgSize(text);
  if (!own.ok) return {};
  pugi::xml_document doc;
  std::string problem;
  // ReadSvgSize has just accepted the same text, so the root is there.
  pugi::xml_node root = Root(doc, text, problem);
  float box[4];
  // Must happen before width and height are replaced. Without a viewBox they would change the
  // canvas but not scale the drawing, so the document's own size becomes the box: 64 x 32 gives "0
  // 0 64 32".
  if (!ParseViewBox(root.attribute("viewBox").value(), box)) {
    std::ostringstream vb;
    vb << "0 0 " << own.width << ' ' << own.height;
    (root.attribute("viewBox") ? root.attribute("viewBox") : root.append_attribute("viewBox")).set_value(vb.str().c_str());
  }
  // Overwrites an attribute that is there, as a second one of the same name would be malformed
  // XML. Turning off preserveAspectRatio below lets the drawing stretch to exactly w x h instead
  // of being fitted inside with margins.
  auto set = [&](const char* name, const std::string& v) {
    pugi::xml_attribute a = root.attribute(name);
    if (!a) a = root.append_attribute(name);
    a.set_value(v.c_str());
  };
  set("width", std::to_string(w));
  set("height", std::to_string(h));
  set("preserveAspectRatio", "none");
  std::ostringstream os;
  doc.save(os, "", pugi::format_raw);
  return os.str();
}

}  // namespace engine
