#include "simulator/library_buffer_table.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace taviron {

namespace {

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

TableSymbol FindTableSymbol(int fd, const char* table_name) {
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
            std::strcmp(text.data() + symbol.st_name, table_name) != 0) {
          continue;
        }
        found = {symbol.st_value, symbol.st_size};
        ++matches;
      }
    }
  }
  return matches == 1 ? found : TableSymbol();
}

// The address in a slot, read as the library writes it.
uintptr_t AddressIn(const volatile unsigned char* slots, size_t slot_bytes, size_t address_offset,
                    int slot) {
  return __atomic_load_n(reinterpret_cast<const volatile uintptr_t*>(
                             slots + static_cast<size_t>(slot) * slot_bytes + address_offset),
                         __ATOMIC_ACQUIRE);
}

// Whether the slots' addresses are as the table keeps them: the first slot
// holds the buffer that the library took as it started, the mapped ones
// come first, and each is the start of a page, as a mapping is.
bool LooksLikeTheTable(const volatile unsigned char* slots, int count, const LibraryBufferLayout& layout) {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  bool ended = false;
  for (int i = 0; i < count; ++i) {
    const uintptr_t address = AddressIn(slots, layout.slot_bytes, layout.address_offset, i);
    if (address == 0) {
      if (i == 0) return false;
      ended = true;
    } else if (ended || address % page != 0) {
      return false;
    }
  }
  return true;
}

// Reads a number at `at`, moving past it; -1 when there is none.
int ReadNumber(std::string_view text, size_t& at) {
  int value = -1;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
         value < 1000000) {
    value = std::max(value, 0) * 10 + (text[at++] - '0');
  }
  return value;
}

}  // namespace

LibraryBufferTable::LibraryBufferTable(const volatile unsigned char* slots, int count,
                                       size_t slot_bytes, size_t address_offset)
    : slots_(slots), count_(count), slot_bytes_(slot_bytes), address_offset_(address_offset) {}

int LibraryBufferTable::VerifiedSlots(std::string_view config, const LibraryBufferLayout& layout) {
  // "OpenBLAS <major>.<minor>.<patch>", then the build's own numbers
  // (".481.3") or a space.
  const std::string_view name = "OpenBLAS ";
  if (config.substr(0, name.size()) != name) return 0;
  size_t at = name.size();
  int numbers[3];
  for (int k = 0; k < 3; ++k) {
    if (k > 0 && (at >= config.size() || config[at++] != '.')) return 0;
    numbers[k] = ReadNumber(config, at);
    if (numbers[k] < 0) return 0;
  }
  if (at < config.size() && config[at] != '.' && config[at] != ' ') return 0;
  const auto version = std::make_tuple(numbers[0], numbers[1], numbers[2]);
  const LibraryVersion& first = layout.first_verified;
  const LibraryVersion& last = layout.last_verified;
  if (version < std::make_tuple(first.major, first.minor, first.patch) ||
      std::make_tuple(last.major, last.minor, last.patch) < version) {
    return 0;
  }
  // " MAX_THREADS=<n>", a word of its own.
  const std::string_view threads_word = " MAX_THREADS=";
  const size_t word = config.find(threads_word);
  if (word == std::string_view::npos) return 0;
  at = word + threads_word.size();
  const int threads = ReadNumber(config, at);
  if (threads <= 0 || (at < config.size() && config[at] != ' ')) return 0;
  return std::max(layout.least_slots, layout.slots_per_thread * threads);
}

LibraryBufferTable LibraryBufferTable::Find(void* handle, const LibraryBufferLayout& layout) {
  link_map* map = nullptr;
  if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
      map->l_name == nullptr || map->l_name[0] == '\0') {
    return {};
  }
  const auto config = reinterpret_cast<const char* (*)()>(dlsym(handle, layout.config_function));
  const char* config_text = config == nullptr ? nullptr : config();
  if (config_text == nullptr) return {};
  const int count = VerifiedSlots(config_text, layout);
  if (count == 0) return {};
  const OpenFile file(map->l_name);
  if (file.fd < 0) return {};
  const TableSymbol symbol = FindTableSymbol(file.fd, layout.table_name);
  if (symbol.size != static_cast<size_t>(count) * layout.slot_bytes ||
      layout.address_offset % sizeof(uintptr_t) != 0 ||
      layout.address_offset + sizeof(uintptr_t) > layout.slot_bytes) {
    return {};
  }
  const auto* slots = reinterpret_cast<const volatile unsigned char*>(map->l_addr + symbol.value);
  if (!LooksLikeTheTable(slots, count, layout)) return {};
  return LibraryBufferTable(slots, count, layout.slot_bytes, layout.address_offset);
}

int LibraryBufferTable::Mapped() const {
  int mapped = 0;
  while (mapped < count_ && AddressIn(slots_, slot_bytes_, address_offset_, mapped) != 0) ++mapped;
  return mapped;
}

uintptr_t LibraryBufferTable::Buffer(int slot) const {
  return AddressIn(slots_, slot_bytes_, address_offset_, slot);
}

}  // namespace taviron
