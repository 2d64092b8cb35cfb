// Small pieces shared by the parts of the settings screen: the error box,
// a flag held for the length of a scope and the check of typed numbers.
#pragma once

#include <QString>

#include <string>

namespace korva::settings {

// The largest quantity a box or cell takes (ten-thousandths stay exact).
inline constexpr double kMaxQuantity = 9999999999.9999;

inline QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The error box: error icon, application title.
void Error(const std::string& text);

// True for empty text or a number within the bounds with at most `places`
// digits after the point (full-width digits and separators allowed).
bool Acceptable(const QString& typed, int places, double min, double max);

// Sets the flag for the scope and gives it back its old value afterwards.
class Guard {
 public:
  explicit Guard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~Guard() { flag_ = old_; }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  bool& flag_;
  bool old_;
};

}  // namespace korva::settings
