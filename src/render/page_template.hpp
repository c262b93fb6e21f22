#pragma once
// The page skeletons, style sheets and scripts live as files under
// render/assets/; this fills their "{{name}}" slots.
#include <initializer_list>
#include <string>
#include <string_view>

#include "render/assets.hpp"

namespace borvane::render {

// The embedded asset render/assets/<file>. The name is checked while
// compiling: a file that does not exist is a build error, not an empty page.
std::string_view page_asset(assets::PageAsset file);

// `block` with `indent` after each of its line breaks and without its final
// line break, for a shared fragment placed at a deeper indentation.
std::string indented(std::string_view block, std::string_view indent);

struct Slot {
  std::string_view name;
  std::string_view value;
};

// Appends `tpl` to `out`, writing the value of the slot named `name` in place
// of every "{{name}}". Values are inserted as given and never scanned again,
// so model text that happens to contain "{{" cannot reach another slot. A
// marker without a slot is kept as it stands.
void fill_template(std::string& out, std::string_view tpl, std::initializer_list<Slot> slots);

}  // namespace borvane::render
