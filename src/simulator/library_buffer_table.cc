#include "simulator/library_buffer_table.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace taviron {

namespace {

constexpr size_t kSlotBytes = 64;
constexpr size_t kAddressOffset = 8;  // a lock word, then the buffer's address
const char* const kTableName = "memory";

// Reads exactly `size` bytes at `offset`; false on a short read.
bool ReadAt(int fd, void* into, size_t size, off_t offset) {
  auto* bytes = static_cast<unsigned char*>(into);
  while (size > 0) {
    const ssize_t got = ::pread(fd, bytes, size, offset);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

// A file closed when it goes.
struct OpenFile {
  explicit OpenFile(const char* path) : fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  const int fd;
};

// Where the table's symbol says it lies in the library's image: its value
// and size, or a size of 0 when the file has no such symbol, or more than
// one (a static of that name in another of its sources).
struct TableSymbol {
  Elf64_Addr value = 0;
  Elf64_Xword size = 0;
};

TableSymbol FindTableSymbol(int fd) {
  TableSymbol found;
  int matches = 0;
  Elf64_Ehdr header;
  if (!ReadAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr)) {
    return {};
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!ReadAt(fd, sections.data(), sections.size() * sizeof(Elf64_Shdr),
              static_cast<off_t>(header.e_shoff))) {
    return {};
  }
  for (const Elf64_Shdr& symbols : sections) {
    if (symbols.sh_type != SHT_SYMTAB || symbols.sh_link >= sections.size() ||
        symbols.sh_entsize != sizeof(Elf64_Sym)) {
      continue;
    }
    const Elf64_Shdr& names = sections[symbols.sh_link];
    std::vector<char> text(names.sh_size + 1, '\0');
    if (!ReadAt(fd, text.data(), names.sh_size, static_cast<off_t>(names.sh_offset))) return {};
    std::vector<Elf64_Sym> chunk(4096);
    const size_t total = symbols.sh_size / sizeof(Elf64_Sym);
    for (size_t first = 0; first < total; first += chunk.size()) {
      const size_t count = std::min(chunk.size(), total - first);
      if (!ReadAt(fd, chunk.data(), count * sizeof(Elf64_Sym),
                  static_cast<off_t>(symbols.sh_offset + first * sizeof(Elf64_Sym)))) {
        return {};
      }
      for (size_t i = 0; i < count; ++i) {
        const Elf64_Sym& symbol = chunk[i];
        if (ELF64_ST_TYPE(symbol.st_info) != STT_OBJECT || symbol.st_name >= names.sh_size ||
            std::strcmp(text.data() + symbol.st_name, kTableName) != 0) {
          continue;
        }
        found = {symbol.st_value, symbol.st_size};
        ++matches;
      }
    }
  }
  return matches == 1 ? found : TableSymbol();
}

// Whether the slots' addresses are as the table keeps them: the mapped ones
// first, each aligned as an allocation is.
bool LooksLikeTheTable(const volatile unsigned char* slots, int count) {
  bool ended = false;
  for (int i = 0; i < count; ++i) {
    const uintptr_t address = __atomic_load_n(
        reinterpret_cast<const volatile uintptr_t*>(slots + i * kSlotBytes + kAddressOffset),
        __ATOMIC_ACQUIRE);
    if (address == 0) {
      ended = true;
    } else if (ended || address % 16 != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

LibraryBufferTable::LibraryBufferTable(const volatile unsigned char* slots, int count)
    : slots_(slots), count_(count) {}

LibraryBufferTable LibraryBufferTable::Find(void* handle) {
  link_map* map = nullptr;
  if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
      map->l_name == nullptr || map->l_name[0] == '\0') {
    return {};
  }
  const OpenFile file(map->l_name);
  if (file.fd < 0) return {};
  const TableSymbol symbol = FindTableSymbol(file.fd);
  if (symbol.size < kSlotBytes || symbol.size % kSlotBytes != 0) return {};
  const auto* slots = reinterpret_cast<const volatile unsigned char*>(map->l_addr + symbol.value);
  const int count = static_cast<int>(symbol.size / kSlotBytes);
  if (!LooksLikeTheTable(slots, count)) return {};
  return LibraryBufferTable(slots, count);
}

int LibraryBufferTable::Mapped() const {
  int mapped = 0;
  while (mapped < count_ &&
         __atomic_load_n(reinterpret_cast<const volatile uintptr_t*>(slots_ + mapped * kSlotBytes +
                                                                     kAddressOffset),
                         __ATOMIC_ACQUIRE) != 0) {
    ++mapped;
  }
  return mapped;
}

}  // namespace taviron
