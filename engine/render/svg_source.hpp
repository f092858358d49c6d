#pragma once
// What the renderer needs of an SVG file before drawing it: its own size, read from
// the root's width, height and viewBox attributes (no rasterising), and the same
// document set to any pixel size, stretched to fill it, for the rasteriser.

#include <string>

namespace engine {

struct SvgSize {
  float width = 0, height = 0;  // pixels (CSS units, 96 per inch)
  bool ok = false;
  std::string problem;  // why not, when !ok
};

// The picture's own size: width and height in px (or pt, pc, mm, cm, in); a missing
// or relative (%, em) one comes from the viewBox, keeping its shape.
SvgSize ReadSvgSize(const std::string& text);

// The document drawn at exactly w x h pixels, its viewBox stretched to fill them
// (a viewBox from the own size when it has none). Empty when it cannot be read.
std::string SvgAtPixelSize(const std::string& text, int w, int h);

}  // namespace engine
