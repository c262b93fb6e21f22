/*
 * Builds a commit tree from a root Node. put_file walks a path's pieces and expands each stored
 * directory it enters into its entries so they can be edited. write_node then writes every changed
 * directory bottom-up through a tree builder, reusing the stored id of any directory never
 * expanded. Entries come from the files and dirs maps and are sorted by git's directory-as-slash
 * rule before insertion. Library failures come back as Other errors carrying libgit2's text.
 */
#include "git/write_nested_tree.hpp"

#include <algorithm>
#include <utility>

#include "git/libgit2_handle.hpp"

namespace borvane::git::write_nested_tree {

using domain::DomainError;

namespace {

struct TreeEntry {
  std::string name;
  git_filemode_t mode;
  git_oid id;
};

// Git compares a directory's name as if it ended with "/", so "docs.toml"
// sorts before the directory "docs" and "docs-a" before both.
std::string sort_key(const TreeEntry& entry) {
  return entry.mode == GIT_FILEMODE_TREE ? entry.name + "/" : entry.name;
}

void sort_canonically(std::vector<TreeEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const TreeEntry& a, const TreeEntry& b) { return sort_key(a) < sort_key(b); });
}

// Replaces a stored node by its entries so that it can be changed.
domain::Status expand(git_repository* repo, Node& node) {
  // A node already expanded, or built fresh, has no stored id and is left as it is, so a walk may
  // call expand at every step and still reads each stored tree only once.
  if (!node.stored) return domain::ok_status();
  git_tree* raw = nullptr;
  if (git_tree_lookup(&raw, repo, &*node.stored) < 0) return DomainError::other(last_git_error());
  const TreeHandle tree(raw);
  for (std::size_t i = 0, n = git_tree_entrycount(raw); i < n; ++i) {
    const git_tree_entry* entry = git_tree_entry_byindex(raw, i);
    const std::string name = git_tree_entry_name(entry);
    const git_oid& id = *git_tree_entry_id(entry);
    if (git_tree_entry_type(entry) == GIT_OBJECT_TREE) {
      // Sub-directories stay unread: each becomes a node holding only its stored id, expanded
      // later only if a path enters it.
      node.dirs.emplace(name, Node::of_stored_tree(id));
    } else {
      // Every non-tree entry keeps its own filemode, so entries the walk does not replace are
      // written back with the mode they had.
      node.files.emplace(name, FileEntry{git_tree_entry_filemode(entry), id});
    }
  }
  // Clearing the id makes write_node build this directory from its maps instead of returning the
  // old tree id; a failed lookup returns earlier and leaves the node stored.
  node.stored.reset();
  return domain::ok_status();
}

std::vector<TreeEntry> file_entries(const Node& node) {
  std::vector<TreeEntry> entries;
  for (const auto& [name, file] : node.files) entries.push_back({name, file.mode, file.id});
  return entries;
}

domain::Result<git_oid> write_entries(git_repository* repo, const std::vector<TreeEntry>& entries) {
  const auto failure = [] { return DomainError::other("write tree: " + last_git_error()); };
  git_treebuilder* raw = nullptr;
  if (git_treebuilder_new(&raw, repo, nullptr) < 0) return failure();
  const TreeBuilderHandle builder(raw);
  for (const TreeEntry& entry : entries) {
    if (git_treebuilder_insert(nullptr, raw, entry.name.c_str(), &entry.id, entry.mode) < 0) return failure();
  }
  git_oid id;
  if (git_treebuilder_write(&id, raw) < 0) return failure();
  return id;
}

}  // namespace

Node Node::of_stored_tree(const git_oid& tree_id) {
  Node node;
  node.stored = tree_id;
  return node;
}

domain::Status put_file(git_repository* repo, Node& root, const std::vector<std::string>& pieces,
                        const git_oid& blob_id) {
  Node* node = &root;
  // Every piece but the last names a directory: with {"docs", "api", "x.md"} the loop enters docs,
  // then api, and "x.md" is the file.
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    if (auto expanded = expand(repo, *node); !expanded) return expanded;
    // A file of the directory's name is gone from the working tree.
    node->files.erase(pieces[i]);
    // operator[] creates an empty node with no stored id when the directory is new, so no lookup
    // is needed for it.
    node = &node->dirs[pieces[i]];
  }
  if (auto expanded = expand(repo, *node); !expanded) return expanded;
  // A directory of the file's name is dropped with everything under it, so one name never sits in
  // both maps.
  node->dirs.erase(pieces.back());
  node->files.insert_or_assign(pieces.back(), FileEntry{GIT_FILEMODE_BLOB, blob_id});
  return domain::ok_status();
}

domain::Result<git_oid> write_node(git_repository* repo, const Node& node) {
  if (node.stored) return *node.stored;
  std::vector<TreeEntry> entries = file_entries(node);
  for (const auto& [name, child] : node.dirs) {
    // Children are written first because their parent's tree needs their ids; the first error
    // stops the whole write.
    auto child_id = write_node(repo, child);
    if (!child_id) return child_id.error();
    entries.push_back({name, GIT_FILEMODE_TREE, *child_id});
  }
  sort_canonically(entries);
  return write_entries(repo, entries);
}

}  // namespace borvane::git::write_nested_tree
