// SPDX-License-Identifier: GPL-3.0-or-later
// An immutable byte string: file names and folders as the file system spells them.
// Short texts (most file names) live inside the holder, longer ones (folders) are
// shared by reference count, so a folder's path is stored once for all its files.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

class SharedBytes {
public:
  SharedBytes() { clearInline(); }
  explicit SharedBytes(std::string_view bytes) {
    if (bytes.size() <= InlineCapacity) {
      std::memcpy(u_.text, bytes.data(), bytes.size());
      u_.text[bytes.size()] = '\0';
      u_.text[TagIndex] = char(bytes.size());
      return;
    }
    void* mem = std::malloc(sizeof(Block) + bytes.size() + 1);
    if (!mem)
      throw std::bad_alloc();
    Block* b = new (mem) Block{{1}, bytes.size()};
    std::memcpy(b->data(), bytes.data(), bytes.size());
    b->data()[bytes.size()] = '\0';
    u_.block = b;
    u_.text[TagIndex] = char(HeapTag);
  }
  SharedBytes(const SharedBytes& other) noexcept : u_(other.u_) {
    if (onHeap())
      u_.block->refs.fetch_add(1, std::memory_order_relaxed);
  }
  SharedBytes(SharedBytes&& other) noexcept : u_(other.u_) { other.clearInline(); }
  SharedBytes& operator=(SharedBytes other) noexcept {
    std::swap(u_, other.u_);
    return *this;
  }
  ~SharedBytes() {
    if (onHeap() && u_.block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      u_.block->~Block();
      std::free(u_.block);
    }
  }

  std::string_view view() const {
    return onHeap() ? std::string_view(u_.block->data(), u_.block->size)
                    : std::string_view(u_.text, size_t(uint8_t(u_.text[TagIndex])));
  }
  // Always NUL-terminated, also when empty.
  const char* c_str() const { return onHeap() ? u_.block->data() : u_.text; }
  size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }

  friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
    return a.view() == b.view();
  }

private:
  struct Block {
    std::atomic<uint32_t> refs;
    size_t size;
    char* data() { return reinterpret_cast<char*>(this + 1); }
  };
  static constexpr size_t TagIndex = 23;
  static constexpr size_t InlineCapacity = TagIndex - 1;  // one byte for the NUL
  static constexpr uint8_t HeapTag = 0xFF;
  union Storage {
    Block* block;
    char text[24];
  };

  bool onHeap() const { return uint8_t(u_.text[TagIndex]) == HeapTag; }
  void clearInline() {
    u_.text[0] = '\0';
    u_.text[TagIndex] = 0;
  }

  Storage u_;
};
