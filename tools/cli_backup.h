// korva-cli backup | verify | restore.
#pragma once

#include <string>
#include <vector>

namespace korva::cli {

// Runs one of the backup verbs; returns the exit status, -1 for another verb.
int RunBackupVerb(const std::string& verb, const std::vector<std::string>& args);

}  // namespace korva::cli
