#pragma once
// Fitting texts into boxes for drawing: word wrapping and ellipses, measured
// with the layout engine's width estimate, so that the viewer sizes text by
// the same numbers the engine sized the boxes by.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace borvane::viewer {

// Text smaller than this on screen (CSS pixels) cannot be read: it is not
// drawn. Names are drawn at least the preferred size where they fit.
inline constexpr double kMinTextPixels = 9;
inline constexpr double kPreferredTextPixels = 12;
// Line height as a multiple of the font size, and where a baseline sits in
// its line, as a share of the font size.
inline constexpr double kLineHeight = 1.2;
inline constexpr double kBaseline = 0.9;

struct FittedText {
  std::vector<std::string> lines;
  bool complete = true;    // every character is shown
  std::size_t shown = 0;   // characters shown, the ellipses left out
};

// The text broken at white space into at most `max_lines` lines no wider
// than `width` at `font`. A word wider than a line is cut with an ellipsis;
// when more lines are needed, the last line ends in an ellipsis.
FittedText fit_text(std::string_view text, double font, double width, std::size_t max_lines);

// The text cut with an ellipsis so that it is at most `width` wide at `font`.
std::string ellipsized(std::string_view text, double font, double width, std::size_t* shown = nullptr);

// Whether a fitted text reads as the text: all of it, or at least its first
// few characters.
bool reads_as(const FittedText& fitted, std::string_view text);

// The largest font at which the text fits a box of `width` x `height` in at
// most `max_lines` lines: whole, up to `cap`; or cut but reading as itself,
// up to `cut_cap` (a name is cut rather than left out at its own size, but
// is never blown up into a stump). 0 when neither fits at font 1.
double largest_font(std::string_view text, double width, double height, std::size_t max_lines, double cap,
                    double cut_cap);

// The number of lines of `font` that fit a height.
std::size_t lines_in(double height, double font);

}  // namespace borvane::viewer
