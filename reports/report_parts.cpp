#include "reports/report_parts.h"

#include "data/app_state.h"

namespace korva::reports {

FormatCondition::FormatCondition(const std::vector<AppSql::SyoshikiCode>& codes, bool screenRule)
    : saved_(std::move(SyoshikiJoken)) {
  SyoshikiJoken.clear();
  for (size_t i = 0; i < codes.size(); ++i) {
    const auto& c = codes[i];
    if (c.職種CD == 0) continue;
    if (screenRule && !(i < 64 || (c.工種CD == 11 && c.職種CD == 65))) continue;
    SyoshikiJoken.emplace_back(c.工種CD, c.職種CD);
  }
}

FormatCondition::~FormatCondition() {
  SyoshikiJoken = std::move(saved_);
}

engine::Value NonZero(const engine::Value& v) {
  return v.AsReal() != 0 ? v : engine::Value();
}

}  // namespace korva::reports
