// The docs directory: path checks, layout, repository root, legacy JSON
// conversion and atomic replacement of files.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tomlio/atomic_write.hpp"
#include "tomlio/docs_dir.hpp"
#include "tomlio/legacy.hpp"
#include "tomlio/record_files.hpp"
#include "test_tomlio_support.hpp"

using namespace borvane::domain;
using namespace borvane::tomlio;
using tomlio_test::ScratchDir;
using tomlio_test::slurp;
using tomlio_test::spill;
namespace fs = std::filesystem;

namespace {

// Builds the exact message validate_docs_dir returns for a Windows-looking path, with the rejected
// text quoted inside the parentheses.
std::string windows_path_error(const std::string& text) {
  return "docs_dir looks like a Windows path (" + text +
         "). Inside WSL/Linux use a Unix path (e.g. /tmp/\xe2\x80\xa6/docs or /mnt/c/Users/\xe2\x80\xa6/docs), "
         "not C:\\\xe2\x80\xa6";
}

// Runs `body` with the working directory set to `dir`, restoring it after.
template <class F>
void in_directory(const fs::path& dir, F body) {
  // The working directory belongs to the whole process, so it is put back before later tests
  // resolve relative paths.
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  body();
  fs::current_path(previous);
}

// The legacy path field does not match the id. The conversion test expects the written path to be
// rebuilt from the id.
const char* kLegacyAdr =
    R"({"id":"x1","title":"Old","status":"accepted","decided_at":"2024-05-01",)"
    R"("context":"c","decision":"d","consequences":"e","path":"elsewhere"})";
// The JSON body holds an escaped line feed, which must arrive in the TOML record as a real line
// feed.
const char* kLegacyFlow =
    R"({"id":"f9","title":"Old flow","kind":"state","body":"stateDiagram\n  A --> B"})";

}  // namespace

TEST(TomlioDocsDir, ValidateRejectsEmptyAndWindowsPaths) {
  struct Case {
    const char* path;
    std::string expected;  // empty: accepted
  };
  // A drive letter alone or followed by a slash, and any backslash, count as Windows paths. Blank
  // or whitespace-only text counts as empty. "1:/docs" passes because a digit is not taken as a
  // drive letter.
  const Case cases[] = {
      {"C:", windows_path_error("C:")},
      {"c:/x", windows_path_error("c:/x")},
      {"a\\b", windows_path_error("a\\b")},
      {"   ", "docs_dir is empty"},
      {"", "docs_dir is empty"},
      {"/tmp/docs", ""},
      {"docs", ""},
      {"1:/docs", ""},
  };
  for (const Case& c : cases) {
    auto checked = validate_docs_dir(c.path);
    EXPECT_EQ(checked ? std::string() : checked.error().text, c.expected) << c.path;
  }
  // The path holds a byte that is not valid UTF-8 next to a backslash. The expected message shows
  // the path after a lossy conversion to text, not its raw bytes.
  auto lossy = validate_docs_dir(fs::path("x\xff\\"));
  ASSERT_FALSE(lossy);
  EXPECT_EQ(lossy.error().text, windows_path_error("x\xef\xbf\xbd\\"));
}

// The root is the parent of the docs directory, and a trailing slash is ignored. "/" and "./docs"
// give ".", while "/docs" gives "/".
TEST(TomlioDocsDir, RepositoryRootIsTheParent) {
  EXPECT_EQ(repo_root_from_docs("/"), fs::path("."));
  EXPECT_EQ(repo_root_from_docs("/a/docs"), fs::path("/a"));
  EXPECT_EQ(repo_root_from_docs("/a/docs/"), fs::path("/a"));
  EXPECT_EQ(repo_root_from_docs("/docs"), fs::path("/"));
  EXPECT_EQ(repo_root_from_docs("a/b/docs"), fs::path("a/b"));
  EXPECT_EQ(repo_root_from_docs("./docs"), fs::path("."));

  // A relative docs directory that exists gives its canonical absolute parent. One that does not
  // exist gives ".".
  ScratchDir dir;
  fs::create_directory(dir / "docs");
  in_directory(dir.path(), [&] {
    EXPECT_EQ(repo_root_from_docs("docs"), fs::canonical(dir.path()));
    EXPECT_EQ(repo_root_from_docs("docs/"), fs::canonical(dir.path()));
    EXPECT_EQ(repo_root_from_docs("missing"), fs::path("."));
  });
}

// Missing parents ("deep") are created along the way.
TEST(TomlioDocsDir, LayoutCreatesBothSubdirectories) {
  ScratchDir dir;
  ASSERT_TRUE(ensure_docs_layout(dir / "deep" / "docs"));
  EXPECT_TRUE(fs::is_directory(dir / "deep" / "docs" / "adr"));
  EXPECT_TRUE(fs::is_directory(dir / "deep" / "docs" / "flows"));
  ASSERT_TRUE(ensure_docs_layout(dir / "deep" / "docs")) << "existing directories are fine";

  // When the docs path is a regular file, making adr fails first. The error puts that
  // subdirectory's name in front of the system text.
  spill(dir / "file", "x");
  auto blocked = ensure_docs_layout(dir / "file");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().text, "adr: Not a directory") << "names the directory it could not make";
}

// Only regular files with a lower-case .json extension are converted, so the count is 1. The TOML
// file takes the JSON file's stem (old.toml), the source is removed, and the path field is rebuilt
// from the id. The text file, the upper-case .JSON file, the FIFO and the symlink are all left as
// they were.
TEST(TomlioLegacy, JsonDecisionsBecomeTomlFilesNamedAfterTheJsonFile) {
  ScratchDir dir;
  const fs::path adr = dir / "docs" / "adr";
  fs::create_directories(adr);
  spill(adr / "old.json", kLegacyAdr);
  spill(adr / "readme.txt", "not a record");
  spill(adr / "x.JSON", "{}");
  // A plain read of the FIFO would block, and the symlink points at a real legacy file. Together
  // they check that conversion looks at the entry type rather than following links.
  ASSERT_EQ(::mkfifo((adr / "pipe.json").c_str(), 0600), 0);
  fs::create_symlink(adr / "old.json", adr / "link.json");

  auto converted = rewrite_legacy_adrs(dir / "docs");
  ASSERT_TRUE(converted) << converted.error().text;
  EXPECT_EQ(*converted, 1u);
  EXPECT_FALSE(fs::exists(adr / "old.json"));
  auto back = read_adr_toml(adr / "old.toml");
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_EQ(back->id, "x1");
  EXPECT_EQ(back->path, "docs/adr/x1.toml");
  EXPECT_EQ(slurp(adr / "readme.txt"), "not a record");
  EXPECT_EQ(slurp(adr / "x.JSON"), "{}");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(adr / "pipe.json")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(adr / "link.json")));
}

TEST(TomlioLegacy, JsonFlowsAreConvertedToo) {
  ScratchDir dir;
  const fs::path flows = dir / "docs" / "flows";
  fs::create_directories(flows);
  spill(flows / "a.json", kLegacyFlow);
  auto converted = rewrite_legacy_flows(dir / "docs");
  ASSERT_TRUE(converted) << converted.error().text;
  EXPECT_EQ(*converted, 1u);
  auto back = read_flow_toml(flows / "a.toml");
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_EQ(back->path, "docs/flows/f9.toml");
  EXPECT_EQ(back->body, "stateDiagram\n  A --> B");
}

// A missing adr directory counts as zero conversions, not as an error. Bad JSON stops the run with
// an error prefixed by the path relative to the docs directory. The source file stays, and no TOML
// file is made.
TEST(TomlioLegacy, MissingDirectoryConvertsNothingAndBadJsonStops) {
  ScratchDir dir;
  auto none = rewrite_legacy_adrs(dir / "docs");
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, 0u);

  fs::create_directories(dir / "docs" / "adr");
  spill(dir / "docs" / "adr" / "bad.json", R"({"id":"x1","colour":1})");
  auto failed = rewrite_legacy_adrs(dir / "docs");
  ASSERT_FALSE(failed);
  EXPECT_THAT(failed.error().text, ::testing::StartsWith("adr/bad.json: unknown field `colour`"));
  EXPECT_TRUE(fs::exists(dir / "docs" / "adr" / "bad.json")) << "a file that failed is kept";
  EXPECT_FALSE(fs::exists(dir / "docs" / "adr" / "bad.toml"));
}

// The temporary name is the target, the process id, a dash, a per-call part and ".tmp". Targets
// ending in .toml or .json keep their extension. Any other target, including one with no extension
// or a non-UTF-8 extension, takes ".toml" in its place. Two calls for the same target differ.
TEST(TomlioAtomicWrite, TemporaryNamesAreUniquePerProcessAndWrite) {
  const std::string pid = std::to_string(::getpid());
  const std::pair<const char*, const char*> cases[] = {
      {"d/model.toml", "d/model.toml."}, {"d/notes", "d/notes.toml."}, {"d/x.json", "d/x.json."}, {"d/x.\xff", "d/x.toml."}};
  for (const auto& [target, stem] : cases) {
    const std::string name = temporary_path_for(target).string();
    EXPECT_THAT(name, ::testing::StartsWith(stem + pid + "-")) << target;
    EXPECT_THAT(name, ::testing::EndsWith(".tmp")) << target;
  }
  EXPECT_NE(temporary_path_for("d/model.toml"), temporary_path_for("d/model.toml"));
}

// Missing parents are made on the first write. After two writes the directory holds only the
// target, so each temporary was renamed into place.
TEST(TomlioAtomicWrite, ReplacesTheFileAndLeavesNoTemporary) {
  ScratchDir dir;
  const fs::path path = dir / "new" / "sub" / "model.toml";
  ASSERT_TRUE(atomic_write(path, "first"));
  ASSERT_TRUE(atomic_write(path, "second"));
  EXPECT_EQ(slurp(path), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "new" / "sub"), fs::directory_iterator()), 1);
}

// The writer's temporary names carry the process id and a per-call part, so it never opens this
// plain ".tmp" name. The target ends up a regular file holding the data, not a link.
TEST(TomlioAtomicWrite, PlantedLinkAtTheTemporaryNameIsNotWrittenThrough) {
  ScratchDir dir;
  spill(dir / "victim", "untouched");
  fs::create_symlink(dir / "victim", dir / "model.toml.tmp");
  ASSERT_TRUE(atomic_write(dir / "model.toml", "data"));
  EXPECT_EQ(slurp(dir / "victim"), "untouched");
  EXPECT_EQ(slurp(dir / "model.toml"), "data");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "model.toml")));
}

// Errors carry the bare system text with no path. Writing beneath a regular file fails with "Not a
// directory", and replacing a directory with a file fails with "Is a directory".
TEST(TomlioAtomicWrite, FailuresAreSystemTexts) {
  ScratchDir dir;
  spill(dir / "file", "x");
  auto under_file = atomic_write(dir / "file" / "model.toml", "x");
  ASSERT_FALSE(under_file);
  EXPECT_EQ(under_file.error().text, "Not a directory");

  fs::create_directory(dir / "target.toml");
  fs::create_directory(dir / "target.toml" / "inner");
  auto onto_dir = atomic_write(dir / "target.toml", "x");
  ASSERT_FALSE(onto_dir);
  EXPECT_EQ(onto_dir.error().text, "Is a directory");
}
