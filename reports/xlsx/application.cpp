/*
 * Keeps the application's lifetime and its list of workbooks. Workbooks::Open refuses once the
 * application has quit, and refuses a path another open book already has; otherwise it loads the
 * book and keeps it. Quit drops any copied range, closes every open book without saving and marks
 * the application stopped. The destructor calls Quit.
 */
#include "reports/xlsx/application.h"

#include <algorithm>
#include <filesystem>

namespace korva::xlsx {

Workbook* Workbooks::Open(const std::string& fileName, bool readOnly) {
  if (!app_->Running()) {
    Fail1004("アプリケーションは終了しています.");
    return nullptr;
  }
  if (IsOpenElsewhere(fileName, nullptr)) {
    Fail1004("同じ名前のブック '" + fileName + "' が既に開かれています.");
    return nullptr;
  }
  auto book = std::make_unique<Workbook>(app_, fileName, readOnly);
  // A book that fails to load is dropped and never joins the list.
  if (!book->Load()) return nullptr;
  // Books stay in books_ after they close, so pointers already handed out stay valid; Count counts
  // only the open ones.
  books_.push_back(std::move(book));
  return books_.back().get();
}

int Workbooks::Count() const {
  return static_cast<int>(
      std::count_if(books_.begin(), books_.end(), [](const auto& b) { return b->IsOpen(); }));
}

bool Workbooks::IsOpenElsewhere(const std::string& path, const Workbook* except) const {
  return std::any_of(books_.begin(), books_.end(), [&](const auto& b) {
    return b.get() != except && b->IsOpen() && SamePath(b->FullName(), path);
  });
}

void Workbooks::CloseAll() {
  for (auto& b : books_) {
    // Closed without saving.
    if (b->IsOpen()) (void)b->Close(false);
  }
}

Application::Application() : workbooks_(this) {}

Application::~Application() {
  Quit();
}

Range Application::Range(const xlsx::Range& from, const xlsx::Range& to) const {
  // Both ends must lie on one sheet; the result is the smallest rectangle that covers both, so
  // B2:C3 and A5 give A2:C5.
  if (!from.IsValid() || from.Sheet() != to.Sheet()) return {};
  const Rect& a = from.Area();
  const Rect& b = to.Area();
  return xlsx::Range(from.Sheet(), Rect{std::min(a.top, b.top), std::min(a.left, b.left),
                                        std::max(a.bottom, b.bottom), std::max(a.right, b.right)});
}

void Application::SetCutCopyMode(bool on) {
  // Only turning the mode off changes anything: it drops the copied range.
  if (!on) copied_.reset();
}

void Application::Quit() {
  copied_.reset();
  workbooks_.CloseAll();
  running_ = false;
}

}  // namespace korva::xlsx
