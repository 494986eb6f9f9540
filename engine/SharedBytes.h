// An immutable byte string shared by reference count: file names and folders as the
// file system spells them, eight bytes per holder.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

class SharedBytes {
public:
  SharedBytes() = default;
  explicit SharedBytes(std::string_view bytes) {
    if (bytes.empty())
      return;
    void* mem = std::malloc(sizeof(Block) + bytes.size() + 1);
    if (!mem)
      throw std::bad_alloc();
    d_ = new (mem) Block{{1}, static_cast<uint32_t>(bytes.size())};
    std::memcpy(d_->data(), bytes.data(), bytes.size());
    d_->data()[bytes.size()] = '\0';
  }
  SharedBytes(const SharedBytes& other) noexcept : d_(other.d_) {
    if (d_)
      d_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  SharedBytes(SharedBytes&& other) noexcept : d_(other.d_) { other.d_ = nullptr; }
  SharedBytes& operator=(SharedBytes other) noexcept {
    std::swap(d_, other.d_);
    return *this;
  }
  ~SharedBytes() {
    if (d_ && d_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      d_->~Block();
      std::free(d_);
    }
  }

  std::string_view view() const {
    return d_ ? std::string_view(d_->data(), d_->size) : std::string_view();
  }
  // Always NUL-terminated, also when empty.
  const char* c_str() const { return d_ ? d_->data() : ""; }
  size_t size() const { return d_ ? d_->size : 0; }
  bool empty() const { return !d_; }
  bool sameStorage(const SharedBytes& other) const { return d_ == other.d_; }

  friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
    return a.view() == b.view();
  }

private:
  struct Block {
    std::atomic<uint32_t> refs;
    uint32_t size;
    char* data() { return reinterpret_cast<char*>(this + 1); }
  };
  Block* d_ = nullptr;
};
