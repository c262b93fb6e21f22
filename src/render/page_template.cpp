/*
 * Expands "{{name}}" markers in embedded asset text by plain substitution and re-indents shared
 * fragments; every page builder passes an asset and a short list of name/value slots to
 * fill_template.
 */
#include "render/page_template.hpp"

#include <string>

namespace borvane::render {

std::string_view page_asset(assets::PageAsset file) { return assets::content(file.index); }

std::string indented(std::string_view block, std::string_view indent) {
  // For "a\nb\n" with indent "  " the result is "a\n  b": the first line gets no indent, since it
  // continues the line the fragment is placed on.
  if (block.ends_with('\n')) block.remove_suffix(1);
  std::string out;
  out.reserve(block.size() + indent.size() * 16);
  for (const char c : block) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

namespace {

// With duplicate names, the first slot listed wins.
const Slot* find_slot(std::initializer_list<Slot> slots, std::string_view name) {
  for (const Slot& slot : slots)
    if (slot.name == name) return &slot;
  return nullptr;
}

}  // namespace

void fill_template(std::string& out, std::string_view tpl, std::initializer_list<Slot> slots) {
  std::size_t extra = 0;
  for (const Slot& slot : slots) extra += slot.value.size();
  out.reserve(out.size() + tpl.size() + extra);
  std::size_t pos = 0;
  while (pos < tpl.size()) {
    std::size_t open = tpl.find("{{", pos);
    std::size_t close = open == std::string_view::npos ? open : tpl.find("}}", open + 2);
    // A "{{" with no "}}" after it, or no marker at all, ends the scan and the rest is copied as
    // is. For "a{{x}}b" with x = "1", the loop copies "a" then "1", and the tail copies "b".
    if (close == std::string_view::npos) break;
    out.append(tpl.substr(pos, open - pos));
    const Slot* slot = find_slot(slots, tpl.substr(open + 2, close - open - 2));
    if (slot != nullptr)
      out.append(slot->value);
    else
      out.append(tpl.substr(open, close + 2 - open));
    pos = close + 2;
  }
  out.append(tpl.substr(pos));
}

}  // namespace borvane::render
