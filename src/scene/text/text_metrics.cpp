#include "scene/text/text_metrics.hpp"

#include <algorithm>

#include "domain/text.hpp"

namespace borvane::scene {

// ---- text width estimate ----

namespace {

constexpr double kUpperFraction = 0.66;  // A-Z
constexpr double kLowerFraction = 0.56;  // a-z and 0-9
constexpr double kOtherFraction = 0.40;  // space, punctuation, non-ASCII

double width_fraction(char32_t c) {
  if (c >= 'A' && c <= 'Z') return kUpperFraction;
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return kLowerFraction;
  return kOtherFraction;
}

// Width of one line (no line feeds in it).
double line_width(std::string_view line, double font) {
  double width = 0;
  for (std::size_t i = 0; i < line.size();) width += font * width_fraction(domain::next_char(line, i));
  return width;
}

// Calls `visit` with every line of the text. A carriage return before a line
// feed belongs to the break; a final line feed starts no new line; the empty
// text has no lines.
template <class Visit>
void for_each_line(std::string_view text, Visit visit) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

double text_width(std::string_view text, double font) {
  double widest = 0;
  for_each_line(text, [&](std::string_view line) { widest = std::max(widest, line_width(line, font)); });
  return widest;
}

double header_min_width(std::string_view name, std::string_view layer) {
  constexpr double kHeaderPadding = 48;
  std::string header;
  header.reserve(layer.size() + name.size() + 3);
  header += '[';
  header += layer;
  header += "] ";
  header += name;
  return kHeaderPadding + text_width(header, kTitleFont);
}

BoxSize leaf_size_for_text(std::string_view name, std::string_view caption, double min_width, double min_height) {
  constexpr double kSidePadding = 40;  // 20 on each side; the minimum already holds 36 of it
  constexpr double kMinLeafHeight = 72;
  double text = std::max(text_width(name, kTitleFont), text_width(caption, kCaptionFont));
  double w = std::max(std::max(text, min_width - 36) + kSidePadding, min_width);
  return {w, std::max(min_height, kMinLeafHeight)};
}

TextMeasure measure_text(double font, std::string_view text) {
  TextMeasure m;
  for_each_line(text, [&](std::string_view line) {
    m.widest = std::max(m.widest, line_width(line, font));
    ++m.lines;
  });
  return m;
}

Aabb text_aabb(double x, double y, double font, const TextMeasure& measure) {
  constexpr double kLeftBearing = 2;
  constexpr double kAscent = 0.85;      // of the font size, above the baseline
  constexpr double kLineHeight = 1.2;   // of the font size
  constexpr double kHorizontalPad = 8;  // 2 before the text, 6 after it
  double min_x = x - kLeftBearing;
  double min_y = y - kAscent * font;
  return {min_x, min_y, min_x + (measure.widest + kHorizontalPad),
          min_y + kLineHeight * font * static_cast<double>(std::max<std::size_t>(measure.lines, 1))};
}

Aabb text_aabb(double x, double y, double font, std::string_view text) {
  return text_aabb(x, y, font, measure_text(font, text));
}

std::string truncate_label(std::string_view text, std::size_t limit) {
  std::string_view trimmed = domain::trim(text);
  std::size_t keep = limit < 3 ? 0 : limit - 3;
  std::size_t count = 0;
  std::size_t cut = 0;  // byte offset just after the first `keep` characters
  for (std::size_t i = 0; i < trimmed.size();) {
    domain::next_char(trimmed, i);
    ++count;
    if (count == keep) cut = i;
  }
  if (count <= limit) return std::string(trimmed);
  std::string out(trimmed.substr(0, cut));
  out += "...";
  return out;
}

}  // namespace borvane::scene
