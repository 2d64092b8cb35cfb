// korva-cli report for the reports that fill the site's own workbooks in
// place: construction, free-form and completion.
#pragma once

#include <string>
#include <vector>

namespace korva::cli {

// True for the report kinds handled here.
bool IsSiteReport(const std::string& kind);
// korva-cli report KIND [options] for those kinds; the arguments after
// "report". Exit code: 0 done, 1 failed, 2 usage error.
int ReportSite(const std::vector<std::string>& args);

}  // namespace korva::cli
