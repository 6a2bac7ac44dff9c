#include "foundation/memory_budget.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace taviron {

namespace {

const char* const kHalfPhysical = "half of the physical memory";
const char* const kAddressSpace = "the room left under the address-space limit";
const char* const kControlGroup = "the room left under the control group's memory limit";

double HalfPhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return HUGE_VAL;
  return static_cast<double>(pages) * static_cast<double>(page_size) / 2;
}

// The whole of a small file, read with plain system calls: a run reads a
// handful of these, where a stream's set-up would cost more than the read.
bool ReadSmallFile(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ::close(fd);
      return got == 0;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
}

// The first number of a file ("max", a missing or unreadable file: none),
// read without allocating: a thread that has not yet claimed its storage
// reads the room through here (foundation/thread_storage.h).
bool ReadNumber(const char* path, double& value) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[64];
  ssize_t got;
  do {
    got = ::read(fd, text, sizeof text - 1);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  char* end = nullptr;
  const unsigned long long number = std::strtoull(text, &end, 10);
  if (end == text) return false;
  value = static_cast<double>(number);
  return true;
}

// The older hierarchy writes the largest page-aligned 63-bit number for a
// group without a limit; no machine has a quarter of it.
constexpr double kNoGroupLimit = 4611686018427387904.0;  // 2^62

// Room left under the address-space limit: the limit less the address
// space the process already maps.
double AddressSpaceRoom() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return HUGE_VAL;
  const double cap = static_cast<double>(limit.rlim_cur);
  double pages = 0;
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (!ReadNumber("/proc/self/statm", pages) || page_size <= 0) return cap;
  const double used = pages * static_cast<double>(page_size);
  return used >= cap ? 0 : cap - used;
}

// The folders of a control group and of each group above it, the group's
// own first, under one mounted hierarchy.
std::vector<std::string> GroupAndAncestors(const std::string& mount, std::string path) {
  std::vector<std::string> folders;
  while (!path.empty() && path != "/") {
    folders.push_back(mount + path);
    path.erase(path.rfind('/'));
  }
  folders.push_back(mount);
  return folders;
}

// The smallest room under the limits of a group and its ancestors, each
// the limit file's value less the usage file's; groups without a limit (or
// without the files, as in a hierarchy not mounted here) do not count.
double RoomUnderGroupLimits(const std::vector<std::string>& folders, const char* limit_name,
                            const char* usage_name) {
  double room = HUGE_VAL;
  for (const std::string& folder : folders) {
    double limit = 0;
    if (!ReadNumber((folder + "/" + limit_name).c_str(), limit) || limit >= kNoGroupLimit) continue;
    double used = 0;
    if (!ReadNumber((folder + "/" + usage_name).c_str(), used)) used = 0;
    room = std::fmin(room, used >= limit ? 0 : limit - used);
  }
  return room;
}

// Room left under the memory limits of the process's control group: the
// unified hierarchy (mounted at /sys/fs/cgroup, or at /sys/fs/cgroup/unified
// beside the older one) and the memory controller of the older one.
double ControlGroupRoom() {
  std::string unified_path;
  std::string memory_path;
  std::string text;
  if (!ReadSmallFile("/proc/self/cgroup", text)) text.clear();
  std::istringstream groups(text);
  std::string line;
  while (std::getline(groups, line)) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) unified_path = path;
    if (("," + controllers + ",").find(",memory,") != std::string::npos) memory_path = path;
  }
  double room = HUGE_VAL;
  for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
    room = std::fmin(room, RoomUnderGroupLimits(GroupAndAncestors(mount, unified_path),
                                                "memory.max", "memory.current"));
  }
  room = std::fmin(room,
                   RoomUnderGroupLimits(GroupAndAncestors("/sys/fs/cgroup/memory", memory_path),
                                        "memory.limit_in_bytes", "memory.usage_in_bytes"));
  return room;
}

// The budget a test set in place of the measured one, or null.
std::atomic<const MemoryBudget*> budget_set_by_test{nullptr};

}  // namespace

void SetMemoryBudgetForTesting(const MemoryBudget* budget) { budget_set_by_test.store(budget); }

MemoryBudget AddressSpaceBudget() { return {AddressSpaceRoom(), kAddressSpace}; }

MemoryBudget CurrentMemoryBudget() {
  if (const MemoryBudget* set = budget_set_by_test.load()) return *set;
  MemoryBudget budget{HalfPhysicalMemory(), kHalfPhysical};
  const double address_space = AddressSpaceRoom();
  if (address_space < budget.bytes) budget = {address_space, kAddressSpace};
  const double group = ControlGroupRoom();
  if (group < budget.bytes) budget = {group, kControlGroup};
  return budget;
}

std::string MemorySizeText(double bytes) {
  char text[48];
  if (bytes >= 1e9) {
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
  } else {
    std::snprintf(text, sizeof text, "%.0f MB", std::ceil(bytes / 1e6));
  }
  return text;
}

MemoryBudgetError BeyondBudget(const std::string& what, double bytes, const MemoryBudget& budget) {
  return MemoryBudgetError(what + " needs " + MemorySizeText(bytes) + ", more than the " +
                           MemorySizeText(budget.bytes) + " (" + budget.limit +
                           ") that this machine can give");
}

void RequireWithinBudget(const std::string& what, double bytes) {
  const MemoryBudget budget = CurrentMemoryBudget();
  if (bytes <= budget.bytes) return;
  throw BeyondBudget(what, bytes, budget);
}

}  // namespace taviron
