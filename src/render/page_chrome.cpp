/*
 * Builds the shared HTML around the decision and flow pages by filling embedded templates: the
 * document head, the tab bar, index table rows and the whole index page. Callers append rows with
 * append_index_row (usually through index_rows), wrap them with index_page_html and pass it a nav
 * string from top_nav over standard_tabs. Every link is the base followed directly by a path, so
 * the base should come without its trailing "/".
 */
#include "render/page_chrome.hpp"

#include "render/page_template.hpp"
#include "render/public_base.hpp"

namespace borvane::render {

namespace {

// Cells sit 18 spaces deep and the closing row tag 16, matching the nesting of the table in the
// index template, so the served markup stays aligned.
constexpr std::string_view kTdIndent = "                  ";    // 18 spaces
constexpr std::string_view kRowEndIndent = "                ";  // 16 spaces

// One whole cell per line: the indent, the given markup unchanged, then a line break.
void append_cell(std::string& out, std::string_view html) {
  out += kTdIndent;
  out += html;
  out += '\n';
}

}  // namespace

std::string_view strip_trailing_slashes(std::string_view base) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  return base;
}

void append_page_head(std::string& out, std::string_view title_html, std::string_view page_css) {
  fill_template(out, page_asset("page_head.html"),
                {{"title", title_html}, {"css", page_asset("page_shared.css")}, {"page_css", page_css}});
}

std::vector<NavTab> standard_tabs(std::string flows_label, std::string adrs_label) {
  std::vector<NavTab> tabs;
  tabs.push_back({"Diagrams", "/?layer=context"});
  // Written with "&amp;" because top_nav copies paths into href attributes without escaping them.
  tabs.push_back({"All", "/?mode=all&amp;renderer=wasm"});
  tabs.push_back({std::move(flows_label), "/flows"});
  tabs.push_back({std::move(adrs_label), "/adrs"});
  return tabs;
}

std::string top_nav(std::string_view base, const std::vector<NavTab>& tabs, std::string_view extra_style) {
  std::string out;
  out.reserve(96 + tabs.size() * (base.size() + 64));
  out += "<nav class=\"top-tabs\" aria-label=\"Primary\"";
  if (!extra_style.empty()) {
    out += " style=\"";
    out += extra_style;
    out += '"';
  }
  out += '>';
  for (const NavTab& tab : tabs) {
    out += tab.active ? "<a class=\"tab active\" href=\"" : "<a class=\"tab\" href=\"";
    out += base;
    out += tab.path;
    out += "\">";
    out += tab.label;
    out += "</a>";
  }
  out += "</nav>";
  return out;
}

// The dash needs no escaping; present text, even an empty one, is escaped.
std::string esc_or_dash(const std::optional<std::string>& text) {
  return text ? html_escape(*text) : std::string("\u2014");
}

void append_index_row(std::string& out, std::string_view base, std::string_view section, std::string_view id,
                      std::string_view title, std::initializer_list<std::string> cells) {
  const std::string enc = urlencoding(id);
  std::string href(base);
  href += section;
  href += '/';
  href += enc;
  out += "<tr>\n";
  append_cell(out, "<td><a href=\"" + href + "\"><code>" + enc + "</code></a></td>");
  append_cell(out, "<td><a class=\"title\" href=\"" + href + "\">" + html_escape(title) + "</a></td>");
  for (const std::string& cell : cells) append_cell(out, cell);
  out += kRowEndIndent;
  out += "</tr>";
}

std::string detail_css(assets::PageAsset css) {
  std::string out;
  fill_template(out, page_asset(css), {{"meta", page_asset("page_detail_meta.css")}});
  return out;
}

std::string index_page_html(const IndexPage& page, std::string_view title, std::string_view count,
                            std::string_view nav, std::string_view rows) {
  std::string css;
  fill_template(css, page_asset(page.css), {{"table", page_asset("page_index_table.css")}});
  std::string out;
  // Room for the rows plus a guess for the head and the template around them; it only saves
  // reallocations.
  out.reserve(rows.size() + 8192);
  // The head must come first because every call appends to out; the page's style sheet was itself
  // a template, with the shared table style filled into its "table" slot.
  append_page_head(out, title, css);
  fill_template(out, page_asset("page_index.html"),
                {{"heading", page.heading},
                 {"count", count},
                 {"noun", page.noun},
                 {"nav", nav},
                 {"before_table", page.before_table},
                 {"columns", page.columns},
                 {"rows", rows}});
  return out;
}

}  // namespace borvane::render
