// korva-cli history: the change history of a site on the command line.
//
//   korva-cli history [--product PRODUCT_DIR] [--day D] [--from D --to D]
//                     [--building N] [--trade KOU:SYO] [--csv]
//
// Newest first. The days are the log's days the changes were made to;
// without one every change is listed, the masters' and the settings' too.
// Aligned text by default, CSV with a header line with --csv.
#pragma once

#include <string>
#include <vector>

namespace korva::cli {

// korva-cli history [options]; the arguments after "history". Exit code:
// 0 done, 1 failed, 2 usage error.
int History(const std::vector<std::string>& args);

}  // namespace korva::cli
