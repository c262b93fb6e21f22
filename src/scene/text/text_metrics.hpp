#pragma once
// Text sizes. The layout never measures real fonts: widths are estimated per
// character as a fraction of the font size (0.66 for A-Z, 0.56 for a-z and
// 0-9, 0.40 for anything else).
#include <cstddef>
#include <string>
#include <string_view>

#include "scene/geom/collision.hpp"

namespace borvane::scene {

// Box titles, kind captions (and class members) and edge labels.
inline constexpr double kTitleFont = 13;
inline constexpr double kCaptionFont = 11;
inline constexpr double kEdgeLabelFont = 10;

struct BoxSize {
  double w = 0;
  double h = 0;
  bool operator==(const BoxSize&) const = default;
};

// Estimated width of a text at `font`: the width of its widest line. Lines
// are split at line feeds, a carriage return before a line feed belongs to
// the break, and a final line feed does not start another line.
double text_width(std::string_view text, double font);

// Width a group frame needs for its header "[layer] name".
double header_min_width(std::string_view name, std::string_view layer);

// A leaf box that fits its name (font 13) and kind caption (font 11), never
// below the minimum size of its kind and never lower than 72.
BoxSize leaf_size_for_text(std::string_view name, std::string_view caption, double min_width, double min_height);

// The box of a text whose first baseline starts at (x, y).
Aabb text_aabb(double x, double y, double font, std::string_view text);

// The same box in two steps, for a text tried at many places: measure it
// once, then place the measure (the same numbers as text_aabb).
struct TextMeasure {
  double widest = 0;
  std::size_t lines = 0;
};
TextMeasure measure_text(double font, std::string_view text);
Aabb text_aabb(double x, double y, double font, const TextMeasure& measure);

// The trimmed text, cut to its first (limit - 3) characters plus "..." when
// it has more than `limit` characters (Unicode scalar values).
std::string truncate_label(std::string_view text, std::size_t limit);

}  // namespace borvane::scene
