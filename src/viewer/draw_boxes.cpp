// The boxes of a frame: open groups as frames with a header band and a
// "[layer] name" title, leaf cards in the layer colours with their name and
// kind caption, UML class boxes with stereotype, name and members, and
// summarised groups as solid boxes with their name.
#include <algorithm>

#include "scene/text/text_metrics.hpp"
#include "viewer/draw_style.hpp"
#include "viewer/frame_builder.hpp"
#include "viewer/label_clearance.hpp"
#include "viewer/text_fit.hpp"

namespace borvane::viewer {

namespace {

constexpr std::uint16_t kBold = 700;
constexpr std::uint16_t kRegular = 400;
// UML class boxes, as the layout sized them.
constexpr double kClassHeader = 46;
constexpr double kClassHeaderStereotype = 54;
constexpr double kClassPad = 10;
constexpr double kMemberStep = 16;
// A class box shows its compartments from this many screen pixels high.
constexpr double kDetailPixels = 24;

std::string_view name_of(const scene::SceneNode& n) { return n.name.empty() ? n.id : n.name; }

double class_header(const scene::SceneNode& n) { return n.stereotype ? kClassHeaderStereotype : kClassHeader; }

}  // namespace

void FrameBuilder::frames(const std::vector<std::uint32_t>& nodes) {
  for (std::uint32_t n : nodes) {
    if (graph_.nodes[n].group && zoom_.open(n)) frame(n, node_opacity(n));
  }
}

void FrameBuilder::boxes(const std::vector<std::uint32_t>& nodes) {
  const std::size_t mark = out_.items.size();
  for (std::uint32_t i : nodes) {
    const scene::SceneNode& n = graph_.nodes[i];
    if (n.group) {
      if (!zoom_.open(i)) summary(i, node_opacity(i));
    } else if (n.kind == scene::ElementKind::Code) {
      class_box(i, node_opacity(i));
    } else {
      card(i, node_opacity(i));
    }
  }
  // Cards and summaries lie side by side: their texts can follow them all.
  out_.texts_last(mark);
}

// The colour a frame's tint shows in: the tints of its frames laid over the background.
Colour FrameBuilder::frame_fill(std::int32_t node) const {
  if (node == kNone) return style::kBackground;
  const style::FrameStyle& s = style::frame_style(graph_.nodes[node].layer);
  return style::over(s.fill, frame_fill(scene_.tree().parent(node)));
}

void FrameBuilder::frame(std::uint32_t i, double opacity) {
  const scene::SceneNode& n = graph_.nodes[i];
  const style::FrameStyle& s = style::frame_style(n.layer);
  const Aabb box = box_of(n);
  const Colour fill = frame_fill(static_cast<std::int32_t>(i));
  out_.rect(Role::Frame, static_cast<std::int32_t>(i), box, style::kFrameRadius, {fill, s.line, style::kBoxLine},
            opacity);
  out_.rect(Role::FrameBand, static_cast<std::int32_t>(i), Aabb::from_rect(n.x, n.y, n.w, std::min(kFrameHeader, n.h)),
            style::kFrameRadius, {style::over(s.band, fill)}, opacity, true);
  const double font = zoom_.font_for(kNameFont, scene_.zoom().title_font[i]);
  if (font <= 0) return;
  const std::string title = ellipsized(frame_title(n), font, n.w - 2 * kTitleIndent);
  // Centred in the header band while it fits there, else from the top down.
  const double baseline = kLineHeight * font <= kFrameHeader ? n.y + kFrameHeader / 2 + 0.35 * font
                                                            : n.y + kBaseline * font;
  out_.label_text(Role::Name, static_cast<std::int32_t>(i), title, n.x + kTitleIndent, baseline, font, kBold,
                  Align::Start, n.w - 2 * kTitleIndent, s.ink, opacity);
}

void FrameBuilder::card(std::uint32_t i, double opacity) {
  const scene::SceneNode& n = graph_.nodes[i];
  const style::CardStyle& s = style::card_style(n.kind);
  out_.rect(Role::Card, static_cast<std::int32_t>(i), box_of(n), style::kCardRadius, {s.fill, s.line, style::kBoxLine},
            opacity);
  centred_name(i, box_of(n), s.ink, s.caption, opacity);
  // A top-level card too small for its name shows it beside itself.
  if (scene_.tree().parent(i) == kNone && zoom_.font_for(kNameFont, scene_.zoom().name_font[i]) <= 0) {
    name_beside(i, opacity);
  }
}

// The name of a box on a tag below, above, right or left of it, at the
// preferred size, where it covers no box, port or label drawn so far.
void FrameBuilder::name_beside(std::uint32_t i, double opacity) {
  const scene::SceneNode& n = graph_.nodes[i];
  const double font = std::max(kNameFont, kPreferredTextPixels / zoom_.scale());
  const std::string_view name = name_of(n);
  const double width = scene::text_width(name, font);
  const double height = kLineHeight * font;
  const double gap = 3 / zoom_.scale();
  const double cx = n.x + n.w / 2;
  const double cy = n.y + n.h / 2;
  const Aabb spots[] = {{cx - width / 2, n.y + n.h + gap, cx + width / 2, n.y + n.h + gap + height},
                        {cx - width / 2, n.y - gap - height, cx + width / 2, n.y - gap},
                        {n.x + n.w + gap, cy - height / 2, n.x + n.w + gap + width, cy + height / 2},
                        {n.x - gap - width, cy - height / 2, n.x - gap, cy + height / 2}};
  for (const Aabb& spot : spots) {
    if (!free_for_overlay(spot)) continue;
    const auto owner = static_cast<std::int32_t>(i);
    out_.rect(Role::Tag, owner, spot.expanded(gap / 2), style::kLabelRadius / zoom_.scale(), {style::kLabelFill}, opacity);
    out_.label_text(Role::Name, owner, name, spot.min_x, spot.min_y + kBaseline * font, font, kBold, Align::Start, width,
                    style::kInk, opacity);
    labels_.push_back(spot.expanded(gap / 2));
    return;
  }
}

void FrameBuilder::summary(std::uint32_t i, double opacity) {
  const scene::SceneNode& n = graph_.nodes[i];
  const style::CardStyle& s = style::card_style(n.kind);
  out_.rect(Role::Summary, static_cast<std::int32_t>(i), box_of(n), style::kFrameRadius,
            {s.fill, s.line, style::kBoxLine}, opacity);
  summaries_.push_back(box_of(n));
  centred_name(i, box_of(n), s.ink, s.caption, opacity);
}

void FrameBuilder::class_box(std::uint32_t i, double opacity) {
  const scene::SceneNode& n = graph_.nodes[i];
  const style::ClassStyle& s = style::class_style(n);
  const auto owner = static_cast<std::int32_t>(i);
  const Aabb box = box_of(n);
  const bool detailed = zoom_.readable(kNameFont) && n.h * zoom_.scale() >= kDetailPixels;
  if (!detailed) {
    out_.rect(Role::ClassBox, owner, box, style::kClassRadius, {s.header, s.line, style::kBoxLine}, opacity);
    centred_name(i, box, s.ink, nullptr, opacity);
    return;
  }
  const double header = std::min(class_header(n), n.h);
  out_.rect(Role::ClassBox, owner, box, style::kClassRadius, {s.body, s.line, style::kBoxLine}, opacity);
  out_.rect(Role::ClassRule, owner, Aabb::from_rect(n.x, n.y, n.w, header), style::kClassRadius, {s.header}, opacity,
            true);
  out_.path(Role::ClassRule, owner, {{n.x, n.y + header}, {n.x + n.w, n.y + header}}, false,
            {kNoPaint, s.line, style::kBoxLine}, opacity);
  const double width = n.w - 2 * kClassPad;
  out_.label_text(Role::Name, owner, ellipsized(name_of(n), kNameFont, width), n.x + n.w / 2, n.y + header - 15,
                  kNameFont, kBold, Align::Centre, width, s.ink, opacity);
  if (!zoom_.readable(kSmallFont)) return;
  if (n.stereotype) {
    out_.label_text(Role::Caption, owner, ellipsized("\xC2\xAB" + *n.stereotype + "\xC2\xBB", kSmallFont, width),
                    n.x + n.w / 2, n.y + 19, kSmallFont, kRegular, Align::Centre, width, s.ink, opacity);
  }
  double y = n.y + header + 15;
  for (const std::string& member : n.members) {
    if (y > n.y + n.h - 4) break;
    out_.label_text(Role::Caption, owner, ellipsized(member, kSmallFont, width), n.x + kClassPad + 2, y, kSmallFont,
                    kRegular, Align::Start, width, s.ink, opacity);
    y += kMemberStep;
  }
}

// The name (bold, up to three lines) over the kind caption, centred in the
// area, at the font that keeps it readable at this zoom.
void FrameBuilder::centred_name(std::uint32_t i, const Aabb& area, Colour ink, const char* caption, double opacity) {
  const scene::SceneNode& n = graph_.nodes[i];
  const double font = zoom_.font_for(kNameFont, scene_.zoom().name_font[i]);
  if (font <= 0) return;
  const double width = (area.max_x - area.min_x) - 2 * kCardPadX;
  const double height = (area.max_y - area.min_y) - 2 * kCardPadY;
  const FittedText name = fit_text(name_of(n), font, width, std::min(kNameLines, lines_in(height, font)));
  const double name_height = static_cast<double>(name.lines.size()) * kLineHeight * font;
  // The caption at its own size, or larger to stay readable, never above the name.
  const double caption_font = std::max(kSmallFont, kMinTextPixels / zoom_.scale());
  const double caption_height = kLineHeight * caption_font;
  const bool with_caption = caption != nullptr && *caption != '\0' && caption_font <= font &&
                            name_height + caption_height <= height;
  const double total = name_height + (with_caption ? caption_height : 0);
  double top = area.min_y + ((area.max_y - area.min_y) - total) / 2;
  const double cx = (area.min_x + area.max_x) / 2;
  const auto owner = static_cast<std::int32_t>(i);
  for (const std::string& line : name.lines) {
    out_.label_text(Role::Name, owner, line, cx, top + kBaseline * font, font, kBold, Align::Centre, width, ink,
                    opacity);
    top += kLineHeight * font;
  }
  if (with_caption) {
    out_.label_text(Role::Caption, owner, ellipsized("[" + std::string(caption) + "]", caption_font, width), cx,
                    top + kBaseline * caption_font, caption_font, kRegular, Align::Centre, width, ink, 0.85 * opacity);
  }
}

void FrameBuilder::ring(std::int32_t node, Colour colour, double width_px, bool wash) {
  if (node == kNone) return;
  const std::int32_t drawn = zoom_.drawn_as(scene_.tree(), node);
  const scene::SceneNode& n = graph_.nodes[drawn];
  const double radius = n.group ? style::kFrameRadius
                        : n.kind == scene::ElementKind::Code ? style::kClassRadius
                                                              : style::kCardRadius;
  out_.rect(Role::Highlight, drawn, box_of(n), radius, {wash ? style::kHoverWash : kNoPaint, colour, width_px}, 1);
}

}  // namespace borvane::viewer
