// korva-cli log: the work log read and written from the command line, by the
// same guarded saves as the screens, on a site in files or on a server.
//
//   korva-cli log get --day D --building N [--trade KOU:SYO]
//   korva-cli log set --day D --building N --trade KOU:SYO FIELD=VALUE... [--seen 版]
//   korva-cli log import FILE.csv
#pragma once

#include <string>
#include <vector>

namespace korva::cli {

// A save met another PC's change: nothing written, the current values on
// the error output.
constexpr int kConflict = 4;

// korva-cli log get|set|import [options]; the arguments after "log". Exit
// code: 0 done, 1 failed or a value refused, 2 usage error, 4 conflict.
int Log(const std::vector<std::string>& args);

}  // namespace korva::cli
