#pragma once
// Page texts embedded at build time from the files under src/*/assets/.
// The generated asset_names.hpp lists their names (for example
// "render/assets/page_shared.css") in the order of the embedded table.
#include <cstddef>
#include <string_view>

#include "asset_names.hpp"

namespace borvane::assets {

// The asset at `index` in kNames.
std::string_view content(std::size_t index);

// A file under render/assets/, named without that directory. Only a string
// known while compiling can be one, and a name no asset file has stops the
// build, so a misspelt name cannot quietly render an empty page.
struct PageAsset {
  consteval PageAsset(const char* file) : index(index_of(file)) {}
  std::size_t index;

 private:
  static consteval std::size_t index_of(std::string_view file) {
    constexpr std::string_view kDir = "render/assets/";
    for (std::size_t i = 0; i < std::size(kNames); ++i)
      if (kNames[i].starts_with(kDir) && kNames[i].substr(kDir.size()) == file) return i;
    throw "no file under render/assets has this name";  // not a constant: a compile error
  }
};

}  // namespace borvane::assets
