#include "reports/xlsx/template_path.h"

#include <filesystem>

#include "common/app_paths.h"

namespace korva::xlsx {

std::string TemplatePath(const std::string& baseName, const std::string& ext) {
  return (std::filesystem::path(SystemFolder(ProductFolder())) / (baseName + ext)).string();
}

}  // namespace korva::xlsx
