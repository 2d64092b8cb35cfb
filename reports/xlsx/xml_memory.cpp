#include "reports/xlsx/xml_memory.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <pugixml.hpp>

namespace korva::xlsx {

namespace {

constexpr size_t kPage = 32768;  // pugixml's page, header included
constexpr size_t kKept = 512;
// Each block starts with its size, so that freeing knows a page from any
// other allocation; the rest stays aligned as malloc aligns.
constexpr size_t kHead = alignof(std::max_align_t);

struct Pool {
  Pool() { pages.reserve(kKept); }
  std::mutex lock;
  std::vector<void*> pages;
  bool plain = false;  // pages go straight back to the system
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // outlives every tree, even static ones
  return *pool;
}

void* Allocate(size_t size) {
  if (size == kPage) {
    Pool& p = ThePool();
    std::lock_guard guard(p.lock);
    if (!p.pages.empty()) {
      void* block = p.pages.back();
      p.pages.pop_back();
      return static_cast<char*>(block) + kHead;
    }
  }
  void* block = std::malloc(size + kHead);
  if (!block) return nullptr;
  *static_cast<size_t*>(block) = size;
  return static_cast<char*>(block) + kHead;
}

void Deallocate(void* ptr) {
  if (!ptr) return;
  void* block = static_cast<char*>(ptr) - kHead;
  if (*static_cast<size_t*>(block) == kPage) {
    Pool& p = ThePool();
    std::lock_guard guard(p.lock);
    if (!p.plain && p.pages.size() < kKept) {
      p.pages.push_back(block);
      return;
    }
  }
  std::free(block);
}

}  // namespace

void UsePagePool() {
  static const bool installed = [] {
    pugi::set_memory_management_functions(Allocate, Deallocate);
    return true;
  }();
  (void)installed;
}

void UsePlainMemory() {
  UsePagePool();
  Pool& p = ThePool();
  std::lock_guard guard(p.lock);
  p.plain = true;
  for (void* block : p.pages)
    std::free(block);
  p.pages.clear();
}

}  // namespace korva::xlsx
