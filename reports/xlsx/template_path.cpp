/*
 * Builds a template file's path by joining the folder with the base name and its extension.
 */
#include "reports/xlsx/template_path.h"

#include <filesystem>

namespace korva::xlsx {

std::string TemplatePath(const std::string& folder, const std::string& baseName,
                         const std::string& ext) {
  return (std::filesystem::path(folder) / (baseName + ext)).string();
}

}  // namespace korva::xlsx
