// SPDX-License-Identifier: GPL-3.0-or-later
// A folder as the walk saw it: its path as the file system spells it, ending with '/',
// and its identity (device and inode). One block per folder, shared by all the records
// of the files in it; a record holds a pointer only.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

class SharedFolder {
public:
  SharedFolder() = default;
  explicit SharedFolder(std::string_view path, uint64_t device = 0, uint64_t inode = 0) {
    if (path.empty())
      return;
    void* mem = std::malloc(sizeof(Block) + path.size() + 1);
    if (!mem)
      throw std::bad_alloc();
    block_ = new (mem) Block{{1}, uint32_t(path.size()), device, inode};
    std::memcpy(block_->data(), path.data(), path.size());
    block_->data()[path.size()] = '\0';
  }
  SharedFolder(const SharedFolder& other) noexcept : block_(other.block_) {
    if (block_)
      block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  SharedFolder(SharedFolder&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  SharedFolder& operator=(SharedFolder other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~SharedFolder() {
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      block_->~Block();
      std::free(block_);
    }
  }

  std::string_view view() const {
    return block_ ? std::string_view(block_->data(), block_->size) : std::string_view();
  }
  // Always NUL-terminated, also when empty.
  const char* c_str() const { return block_ ? block_->data() : ""; }
  size_t size() const { return block_ ? block_->size : 0; }
  bool empty() const { return !block_; }
  // 0 when not recorded (headers, records made by hand).
  uint64_t Device() const { return block_ ? block_->device : 0; }
  uint64_t Inode() const { return block_ ? block_->inode : 0; }

private:
  struct Block {
    std::atomic<uint32_t> refs;
    uint32_t size;
    uint64_t device, inode;
    char* data() { return reinterpret_cast<char*>(this + 1); }
  };
  Block* block_ = nullptr;
};
