/*
 * Wraps and cuts texts to fit boxes, measuring each piece with scene::text_width and counting
 * characters by stepping with domain::next_char. fit_text fills lines word by word and hands each
 * finished line to ellipsized, so a word too wide for any line is cut there too. largest_font
 * bisects over font sizes, judging each try with fit_text, lines_in and reads_as.
 */
#include "viewer/text_fit.hpp"

#include <algorithm>
#include <cmath>

#include "domain/text.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::viewer {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
// A cut text still reads as itself when it shows this many characters.
constexpr std::size_t kReadableChars = 6;

// Counts characters, not bytes: each next_char call steps past one whole character, so a
// multi-byte character counts once.
std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) domain::next_char(text, i);
  return count;
}

// The words are views into text, which must outlive them; leading, trailing and repeated white
// space give no empty words, and an all-space text gives none.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  std::size_t start = std::string_view::npos;
  while (i < text.size()) {
    const std::size_t at = i;
    const bool space = domain::is_white_space(domain::next_char(text, i));
    if (space && start != std::string_view::npos) {
      words.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

}  // namespace

std::string ellipsized(std::string_view text, double font, double width, std::size_t* shown) {
  if (scene::text_width(text, font) <= width) {
    if (shown) *shown = char_count(text);
    return std::string(text);
  }
  // When this is negative, the first character already breaks the loop and the result is the
  // ellipsis alone, with shown 0.
  const double room = width - scene::text_width(kEllipsis, font);
  double used = 0;
  std::size_t cut = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    domain::next_char(text, i);
    used += scene::text_width(text.substr(at, i - at), font);
    if (used > room) break;
    cut = i;
    ++count;
  }
  std::string_view kept = text.substr(0, cut);
  // Each trailing space dropped before the ellipsis also comes off the shown count.
  while (!kept.empty() && kept.back() == ' ') {
    kept.remove_suffix(1);
    --count;
  }
  if (shown) *shown = count;
  return std::string(kept) + std::string(kEllipsis);
}

FittedText fit_text(std::string_view text, double font, double width, std::size_t max_lines) {
  FittedText out;
  if (max_lines == 0) {
    out.complete = text.empty();
    return out;
  }
  const std::vector<std::string_view> words = words_of(text);
  std::string line;
  auto finish = [&](std::string_view words_left) {
    std::size_t shown = 0;
    out.lines.push_back(ellipsized(words_left, font, width, &shown));
    out.shown += shown;
    if (shown < char_count(words_left)) out.complete = false;
  };
  for (std::size_t w = 0; w < words.size(); ++w) {
    const std::string candidate = line.empty() ? std::string(words[w]) : line + " " + std::string(words[w]);
    // An empty line always takes the next word, even one wider than width, so every line holds at
    // least one word for finish to cut.
    if (line.empty() || scene::text_width(candidate, font) <= width) {
      line = candidate;
      continue;
    }
    if (out.lines.size() + 1 == max_lines) {
      // The last line takes the rest of the text, cut to fit.
      std::string rest = line;
      for (std::size_t k = w; k < words.size(); ++k) rest += " " + std::string(words[k]);
      finish(rest);
      out.complete = false;
      return out;
    }
    finish(line);
    line = std::string(words[w]);
  }
  if (!line.empty()) finish(line);
  return out;
}

bool reads_as(const FittedText& fitted, std::string_view text) {
  if (fitted.lines.empty()) return false;
  return fitted.complete || fitted.shown >= std::min(kReadableChars, char_count(text));
}

std::size_t lines_in(double height, double font) {
  // The negated comparisons also send a NaN font or height to 0.
  if (!(font > 0) || !(height > 0)) return 0;
  // The epsilon keeps an exact multiple from flooring one short: height 28.8 at font 12 is 28.8 /
  // 14.4 = 2 lines, which rounding could make 1.999.
  return static_cast<std::size_t>(std::floor(height / (kLineHeight * font) + 1e-9));
}

namespace {

// The largest font up to `cap` that passes `fits`, which holds for small
// fonts and fails for large ones; 0 when it fails at font 1.
template <class Fits>
double largest_passing(double cap, Fits&& fits) {
  if (cap < 1 || !fits(1)) return 0;
  if (fits(cap)) return cap;
  double lo = 1, hi = cap;  // fits at lo, not at hi
  // Assumes fits is monotone; the result lies at most a quarter point below the true limit.
  while (hi - lo > 0.25) {
    const double mid = (lo + hi) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

}  // namespace

double largest_font(std::string_view text, double width, double height, std::size_t max_lines, double cap,
                    double cut_cap) {
  if (text.empty()) return 0;
  // The line limit shrinks as the font grows: a box 30 high takes 2 lines at font 12 (30 / 14.4)
  // but 1 at font 20 (30 / 24).
  const auto fitted = [&](double font) { return fit_text(text, font, width, std::min(max_lines, lines_in(height, font))); };
  const double whole = largest_passing(cap, [&](double font) {
    const FittedText f = fitted(font);
    return !f.lines.empty() && f.complete;
  });
  // A text whole at the cut-off size needs no cut.
  if (whole >= std::min(cut_cap, cap)) return whole;
  const double cut = largest_passing(std::min(cut_cap, cap), [&](double font) {
    const FittedText f = fitted(font);
    return reads_as(f, text);
  });
  return std::max(whole, cut);
}

}  // namespace borvane::viewer
