// korva-cli backup | verify | restore.
#pragma once

#include <string>
#include <vector>

namespace korva::cli {

// A verb's fault on the error output ("korva-cli VERB: TEXT"), exit code 1.
int VerbFault(const std::string& verb, const std::string& text);
// The usage lines on the error output, exit code 2.
int VerbUsage(const char* lines);

// Runs one of the backup verbs; returns the exit status, -1 for another verb.
int RunBackupVerb(const std::string& verb, const std::vector<std::string>& args);

}  // namespace korva::cli
