// SPDX-License-Identifier: GPL-3.0-or-later
// A batch read through io_uring gives what plain reads give, read for read: the bytes, how
// many arrived, and whether the cache made it wait.
#include "../support/TempTree.h"
#include "engine/PieceReads.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Case {
  int fd;
  int64_t offset;
  size_t length;
  bool noWait;
};

struct Outcome {
  std::string bytes;
  size_t done;
  bool waited, unsupported;
  bool operator==(const Outcome&) const = default;
  friend void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{done " << o.done << (o.waited ? ", waited" : "") << (o.unsupported ? ", unsupported" : "")
        << "}";
  }
};

std::vector<Outcome> ReadBatch(PieceReads& reader, const std::vector<Case>& cases) {
  std::vector<std::string> buffers;
  std::vector<PieceRead> reads;
  for (const Case& c : cases)
    buffers.emplace_back(c.length, '\0');
  for (size_t i = 0; i < cases.size(); ++i) {
    PieceRead r;
    r.fd = cases[i].fd;
    r.offset = cases[i].offset;
    r.length = cases[i].length;
    r.buffer = buffers[i].data();
    r.noWait = cases[i].noWait;
    reads.push_back(r);
  }
  reader.ReadAll(reads.data(), reads.size());
  std::vector<Outcome> out;
  for (size_t i = 0; i < reads.size(); ++i)
    out.push_back({buffers[i].substr(0, reads[i].done), reads[i].done, reads[i].waited,
                   reads[i].unsupported});
  return out;
}

struct PlainReader {
  PlainReader() {
    PieceReads::SetRingAllowed(false);
    reader = std::make_unique<PieceReads>();
    PieceReads::SetRingAllowed(true);
  }
  std::unique_ptr<PieceReads> reader;
};

TEST(PieceReads, TheRingReadsAsPlainReadsDo) {
  PieceReads ring;
  PlainReader plain;
  if (!ring.HasRing())
    GTEST_SKIP() << "io_uring is not offered here";
  ASSERT_FALSE(plain.reader->HasRing());

  TempTree tree;
  std::string large(300000, '\0');
  for (size_t i = 0; i < large.size(); ++i)
    large[i] = char('a' + i % 23);
  const int small = ::open(tree.File("small", "0123456789").c_str(), O_RDONLY | O_CLOEXEC);
  const int big = ::open(tree.File("big", large).c_str(), O_RDONLY | O_CLOEXEC);
  const int folder = ::open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int closed = ::open(tree.File("gone", "x").c_str(), O_RDONLY | O_CLOEXEC);
  ::close(closed);
  ASSERT_TRUE(small >= 0 && big >= 0 && folder >= 0);

  const std::vector<std::vector<Case>> batches = {
      // Whole files, a piece in the middle, one running past the end, one at the end.
      {{small, 0, 10, true}, {big, 4096, 4096, true}, {small, 6, 8, true},
       {small, 10, 4, false}, {big, 299000, 4096, false}},
      // Reads that fail: a closed descriptor, a folder; and an empty read beside them.
      {{closed, 0, 16, true}, {folder, 0, 16, false}, {small, 0, 0, true}, {small, 2, 3, true}},
  };
  for (const auto& batch : batches)
    EXPECT_EQ(ReadBatch(ring, batch), ReadBatch(*plain.reader, batch));

  // More reads than the ring holds at once.
  std::vector<Case> many;
  for (int i = 0; i < 150; ++i)
    many.push_back({i % 2 ? big : small, i % 2 ? int64_t(i) * 1000 : i % 10, 1000, i % 3 == 0});
  const std::vector<Outcome> fromRing = ReadBatch(ring, many);
  EXPECT_EQ(fromRing, ReadBatch(*plain.reader, many));
  EXPECT_EQ(fromRing[1].bytes, large.substr(1000, 1000));

  // Pieces the cache no longer holds: asked without waiting, then read waiting.
  const std::vector<Case> cold = {{big, 100000, 4096, true}, {big, 200000, 4096, true},
                                  {big, 296000, 8192, true}};
  ::fdatasync(big);
  ::posix_fadvise(big, 0, 0, POSIX_FADV_DONTNEED);
  const std::vector<Outcome> coldRing = ReadBatch(ring, cold);
  ::posix_fadvise(big, 0, 0, POSIX_FADV_DONTNEED);
  EXPECT_EQ(coldRing, ReadBatch(*plain.reader, cold));
  EXPECT_EQ(coldRing[1].bytes, large.substr(200000, 4096));
  EXPECT_EQ(coldRing[2].done, 4000u);

  ::close(small);
  ::close(big);
  ::close(folder);
}

// A test's reader stands for the disk: with one set, batches are read through it, never
// past it by the ring.
std::atomic<int> countedReads{0};
ssize_t CountedRead(int fd, void* buffer, size_t length, off_t offset) {
  ++countedReads;
  return ::pread(fd, buffer, length, offset);
}

TEST(PieceReads, ATestsReaderIsUsedForEveryRead) {
  TempTree tree;
  const int fd = ::open(tree.File("f", std::string(8192, 'z')).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  PieceReads reader;
  PieceReads::SetReadFunction(CountedRead);
  countedReads = 0;
  const std::vector<Outcome> out =
      ReadBatch(reader, {{fd, 0, 4096, true}, {fd, 4096, 4096, true}, {fd, 100, 10, false}});
  PieceReads::SetReadFunction(nullptr);
  EXPECT_EQ(countedReads.load(), 3);
  EXPECT_EQ(out[1].bytes, std::string(4096, 'z'));
  ::close(fd);
}

}  // namespace

namespace {

bool IsOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

// Files the comparison is done with are closed by the next batch's call, when as many as
// allowed wait, or when the reader goes; none stays open beyond that.
TEST(PieceReads, FilesLeftToCloseAreClosedByTheNextCallAtTheLatest) {
  TempTree tree;
  const std::string path = tree.File("f", std::string(8192, 'q'));
  auto openOne = [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); };
  auto reader = std::make_unique<PieceReads>();
  if (!reader->HasRing())
    GTEST_SKIP() << "io_uring is not offered here";
  reader->SetDeferredCloses(3);

  const int first = openOne(), second = openOne();
  reader->Close(first);
  reader->Close(second);
  EXPECT_TRUE(IsOpen(first) && IsOpen(second));
  const int reading = openOne();
  ReadBatch(*reader, {{reading, 0, 4096, true}, {reading, 4096, 4096, true}});
  EXPECT_FALSE(IsOpen(first) || IsOpen(second));

  // A third waiting close takes the call of its own.
  const int a = openOne(), b = openOne(), c = openOne();
  reader->Close(a);
  reader->Close(b);
  EXPECT_TRUE(IsOpen(a) && IsOpen(b));
  reader->Close(c);
  EXPECT_FALSE(IsOpen(a) || IsOpen(b) || IsOpen(c));

  const int last = openOne();
  reader->Close(last);
  EXPECT_TRUE(IsOpen(last));
  reader.reset();
  EXPECT_FALSE(IsOpen(last));
  ::close(reading);
}

}  // namespace
