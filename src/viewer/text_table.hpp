#pragma once
// All texts of a scene in one UTF-8 buffer, for the JavaScript side: it
// decodes the buffer once and slices it, instead of decoding thousands of
// short texts one by one. Each text's place is given in UTF-16 code units,
// the units of a JavaScript string.
#include <cstdint>
#include <string>
#include <vector>

#include "scene/records.hpp"

namespace borvane::viewer {

// A span (start, end) marked absent: an optional text that is not there.
inline constexpr std::uint32_t kAbsentText = 0xFFFFFFFFu;

// Texts per record, in this order.
inline constexpr std::uint32_t kNodeTexts = 7;  // id, kind, layer, name, parent_id, stereotype, url; then members
inline constexpr std::uint32_t kEdgeTexts = 5;  // id, from, to, label, edge_kind
inline constexpr std::uint32_t kPortTexts = 2;  // id, node_id

struct TextTable {
  std::string utf8;                        // every text, one after another
  std::vector<std::uint32_t> spans;        // start and end of each text, in UTF-16 units
  std::vector<std::uint32_t> node_first;   // per node: its first span; its members follow its own texts
  std::uint32_t edge_first = 0;            // span of the first edge's first text
  std::uint32_t port_first = 0;            // span of the first port's first text
};

TextTable text_table(const scene::SceneGraph& graph);

}  // namespace borvane::viewer
