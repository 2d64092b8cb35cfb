// Where a report template is: a file of the template folder that the caller
// names (the reports give the product folder's SYSTEM).
#pragma once

#include <string>

namespace korva::xlsx {

inline constexpr const char* kWorkbookExt = ".xlsx";

// ("<folder>", "Afrm") -> "<folder>/Afrm.xlsx".
std::string TemplatePath(const std::string& folder, const std::string& baseName,
                         const std::string& ext = kWorkbookExt);

}  // namespace korva::xlsx
