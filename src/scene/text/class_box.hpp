#pragma once
// UML class boxes: the display form of member lines and the size of a code
// element drawn as a class box.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/element.hpp"
#include "scene/text/text_metrics.hpp"

namespace borvane::scene {

// The display form of one UML member line ("- user_id : int" becomes
// "-userId: int"), or the empty text when the line does not start with a
// visibility mark (+ - # ~).
std::string sanitize_member_line(std::string_view line);

// snake_case to camelCase: pieces between underscores, empty ones dropped,
// every piece after the first with its first character upper-cased.
std::string snake_ident_to_camel(std::string_view name);

// Size of a code element drawn as a UML class box.
BoxSize class_box_size(std::string_view name, const std::optional<std::string>& stereotype,
                       std::span<const std::string> member_lines);

// The element's UML member lines in display form, unusable lines dropped.
std::vector<std::string> class_members_for(const domain::Element& element);

}  // namespace borvane::scene
