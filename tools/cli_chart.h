// korva-cli chart: the man-day chart written as PNG or PDF without a display.
#pragma once

#include <string>
#include <vector>

namespace korva::cli {

// korva-cli chart [options]; the arguments after "chart". Exit code: 0 done,
// 1 failed, 2 usage error.
int Chart(const std::vector<std::string>& args);

}  // namespace korva::cli
