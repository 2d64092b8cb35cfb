// korva-cli report: the reports without the user interface.
#pragma once

#include <string>
#include <vector>

namespace korva::cli {

// korva-cli report KIND [options]; the arguments after "report". Exit code:
// 0 done, 1 failed, 2 usage error, 3 a question was answered No.
int Report(const std::vector<std::string>& args);

}  // namespace korva::cli
