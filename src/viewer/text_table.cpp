/*
 * Builds the TextTable in one pass: each text is appended to the UTF-8 buffer while a running
 * UTF-16 offset gives its span, so spans follow one another through the decoded string. Nodes,
 * then edges, then ports are written.
 */
#include "viewer/text_table.hpp"

#include <optional>
#include <string_view>

namespace borvane::viewer {

namespace {

// UTF-16 code units of valid UTF-8: one per scalar value, two for those
// beyond the basic plane (four-byte sequences).
std::uint32_t utf16_units(std::string_view text) {
  std::uint32_t units = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Continuation bytes (10xxxxxx) add nothing; a lead byte of 0xF0 or above starts a four-byte
    // sequence, a surrogate pair in UTF-16. A two-byte character counts 1, a four-byte one 2.
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

class Builder {
 public:
  explicit Builder(TextTable& table) : table_(table) {}

  void add(std::string_view text) {
    table_.utf8.append(text);
    const std::uint32_t start = units_;
    units_ += utf16_units(text);
    table_.spans.insert(table_.spans.end(), {start, units_});
  }

  // An absent optional still takes a span, kAbsentText at both ends, so each record keeps its
  // fixed count of spans; nothing goes into the buffer.
  void add(const std::optional<std::string>& text) {
    if (text) add(std::string_view(*text));
    else table_.spans.insert(table_.spans.end(), {kAbsentText, kAbsentText});
  }

  std::uint32_t next() const { return static_cast<std::uint32_t>(table_.spans.size() / 2); }

 private:
  TextTable& table_;
  std::uint32_t units_ = 0;
};

}  // namespace

TextTable text_table(const scene::SceneGraph& scene) {
  TextTable table;
  Builder add(table);
  for (const scene::SceneNode& node : scene.nodes) {
    // Members vary per node, so each node records its first span; edges and ports have fixed
    // counts, so edge i starts at edge_first + 5 * i.
    table.node_first.push_back(add.next());
    for (std::string_view text : {std::string_view(node.id), node.kind.text(), node.layer.text(), std::string_view(node.name)}) {
      add.add(text);
    }
    add.add(node.parent_id);
    add.add(node.stereotype);
    add.add(node.url);
    for (const std::string& line : node.members) add.add(std::string_view(line));
  }
  table.edge_first = add.next();
  for (const scene::SceneEdge& edge : scene.edges) {
    for (std::string_view text : {std::string_view(edge.id), std::string_view(edge.from), std::string_view(edge.to),
                                  std::string_view(edge.label), edge.edge_kind.text()}) {
      add.add(text);
    }
  }
  table.port_first = add.next();
  for (const scene::ScenePort& port : scene.ports) {
    add.add(std::string_view(port.id));
    add.add(std::string_view(port.node_id));
  }
  return table;
}

}  // namespace borvane::viewer
