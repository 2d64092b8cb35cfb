// korva-cli: the maintenance tools of the program, run headless.
//
//   korva-cli blank-db DIR
//   korva-cli demo-site PRODUCT_DIR [--name NAME] [--months N] [--last-day yyyy/mm/dd]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/app_state.h"
#include "data/demo_site.h"
#include "data/engine/errinfo.h"
#include "tools/cli_backup.h"

namespace {

int Usage() {
  std::fputs(
      "usage:\n"
      "  korva-cli blank-db DIR\n"
      "  korva-cli demo-site PRODUCT_DIR [--name NAME] [--months N] [--last-day yyyy/mm/dd]\n",
      stderr);
  return 2;
}

int Failure(const char* what) {
  const auto& e = korva::Err();
  std::fprintf(stderr, "korva-cli: %s: #%ld %s (%s)\n", what, e.number, e.description.c_str(),
               e.source.c_str());
  return 1;
}

int DemoSite(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  korva::DemoOptions opt;
  for (size_t i = 1; i < args.size(); ++i) {
    if (i + 1 >= args.size()) return Usage();
    const std::string& v = args[i + 1];
    if (args[i] == "--name")
      opt.name = v;
    else if (args[i] == "--months")
      opt.months = std::atoi(v.c_str());
    else if (args[i] == "--last-day")
      opt.lastDay = v;
    else
      return Usage();
    ++i;
  }
  if (opt.months < 1 || opt.months > 240 || opt.name.empty() ||
      opt.name.find_first_of("/\\") != std::string::npos || opt.name == "." || opt.name == "..")
    return Usage();
  if (!korva::MakeDemoSite(args[0], opt)) return Failure("demo-site");
  std::printf("demo site: %s\n", korva::DataDbPath.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  std::string cmd = args[0];
  args.erase(args.begin());
  if (cmd == "blank-db") {
    if (args.size() != 1) return Usage();
    if (!korva::MakeBlankDatabases(args[0])) return Failure("blank-db");
    return 0;
  }
  if (cmd == "demo-site") return DemoSite(args);
  if (int rc = korva::cli::RunBackupVerb(cmd, args); rc >= 0) return rc;
  return Usage();
}
