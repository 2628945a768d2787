// Tests of mapping fresh pages in ahead: exactly the whole pages of the range become resident, whether the range
// lies inside one page table's span or crosses several, and what the range held reads the same.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/parallel/MapPages.h"

namespace parallel {
namespace {

constexpr size_t kTableSpan = size_t{2} << 20;

class MappedArea {
 public:
  explicit MappedArea(size_t bytes) : bytes_(bytes) {
    void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    data_ = data == MAP_FAILED ? nullptr : static_cast<std::byte*>(data);
  }
  ~MappedArea() {
    if (data_ != nullptr) ::munmap(data_, bytes_);
  }
  MappedArea(const MappedArea&) = delete;
  MappedArea& operator=(const MappedArea&) = delete;

  std::byte* Data() const { return data_; }

  // Whether each page of the area is resident.
  std::vector<bool> Resident() const {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> flags(bytes_ / page);
    if (::mincore(data_, bytes_, flags.data()) != 0) return {};
    std::vector<bool> resident(flags.size());
    for (size_t i = 0; i < flags.size(); ++i) resident[i] = (flags[i] & 1) != 0;
    return resident;
  }

 private:
  std::byte* data_ = nullptr;
  size_t bytes_ = 0;
};

struct MapCase {
  const char* name;
  size_t offset;  // bytes from the start of a table-aligned area
  size_t bytes;
};

TEST(MapPagesTest, MapsExactlyTheWholePagesOfTheRange) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const MapCase cases[] = {
      {"inside one table", 5 * page + 100, 20 * page},
      {"across one table boundary", kTableSpan - 3 * page - 7, 9 * page},
      {"across several tables, unaligned ends", 3 * page + 1, 3 * kTableSpan + 5 * page},
      {"whole tables exactly", kTableSpan, 2 * kTableSpan},
      {"less than a page", 2 * page + 10, page - 20},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Over-allocate so the area can start on a table boundary.
    MappedArea area(8 * kTableSpan);
    ASSERT_NE(area.Data(), nullptr);
    const auto raw = reinterpret_cast<uintptr_t>(area.Data());
    const uintptr_t aligned = (raw + kTableSpan - 1) & ~(kTableSpan - 1);
    const uintptr_t start = aligned + c.offset;
    MapPagesInParallel(reinterpret_cast<const void*>(start), c.bytes);

    const std::vector<bool> resident = area.Resident();
    ASSERT_FALSE(resident.empty());
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t last = (start + c.bytes) & ~(page - 1);
    size_t wrong = 0;
    for (size_t i = 0; i < resident.size(); ++i) {
      const uintptr_t at = raw + i * page;
      const bool expected = at >= first && at < last;
      if (resident[i] != expected) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(MapPagesTest, KeepsWhatTheRangeHolds) {
  const size_t bytes = 3 * kTableSpan + 12345;
  std::vector<std::byte> values(bytes);
  for (size_t i = 0; i < bytes; i += 4096) values[i] = static_cast<std::byte>(i / 4096 % 251 + 1);
  const std::vector<std::byte> before = values;
  MapPagesInParallel(values.data(), values.size());
  EXPECT_EQ(std::memcmp(values.data(), before.data(), bytes), 0);
}

}  // namespace
}  // namespace parallel
