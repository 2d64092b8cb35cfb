// Runs korva-cli (or any command line) as a separate program and keeps its
// exit code and what it wrote to standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace korva::test {

struct CliRun {
  int code;
  std::string out, err;
};

// `command` is a shell command line; its output goes through files of `dir`.
inline CliRun RunCommand(const TempDir& dir, const std::string& command) {
  const std::string out = dir.File("out.txt"), err = dir.File("err.txt");
  const int status = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
}

// `program` followed by each argument quoted for the shell (no argument of
// the tests holds a quote).
inline std::string CommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string cmd = "'" + program + "'";
  for (const auto& a : args)
    cmd += " '" + a + "'";
  return cmd;
}

}  // namespace korva::test
