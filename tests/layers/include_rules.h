// The layer table of docs/layers.md and the check of every #include "…" of a
// source tree against it.
#pragma once

#include <string>
#include <vector>

namespace korva::layers {

// One row of the table: the layer, its folders ("data/engine/", or
// "charts/chart_figures.*" for the files of one name) and the layers its
// files may include.
struct Layer {
  std::string name;
  std::vector<std::string> folders;
  std::vector<std::string> mayInclude;
};

// The table under the heading "## Allowed directions" of a Markdown file;
// an empty table and `error` set when it cannot be read.
std::vector<Layer> ReadTable(const std::string& markdownPath, std::string& error);

// An include that the table does not allow.
struct Break {
  std::string file;  // relative to the tree, with '/'
  int line = 0;
  std::string include;  // what the line names
  std::string from;     // "screens (worklog/)"
  std::string to;       // "screens (instruction/)"; "" for a file outside the table
};

// "worklog/worklog_links.cpp:4: #include "instruction/…": screens (worklog/)
// may not include screens (instruction/)".
std::string Describe(const Break& b);

// Reads every .h/.hpp/.cpp/.cc/.c file under `root` (build folders, hidden
// folders, tests/ and bench/ left out) and returns each include that runs
// against the table, and each file outside its folders.
std::vector<Break> CheckTree(const std::string& root, const std::vector<Layer>& table);

}  // namespace korva::layers
