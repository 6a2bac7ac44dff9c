#ifndef TAVIRON_SIMULATOR_LIBRARY_BUFFER_TABLE_H
#define TAVIRON_SIMULATOR_LIBRARY_BUFFER_TABLE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace taviron {

// A version of the library: its major, minor and patch numbers.
struct LibraryVersion {
  int major;
  int minor;
  int patch;
};

// What the table is taken to be, and the versions of the library on which
// that was verified. Nothing of it is the library's interface: a layout
// holds only for the versions it names, and outside them the table is
// left unused.
struct LibraryBufferLayout {
  const char* config_function;  // the library's function that gives its configuration text
  const char* table_name;       // the array's name in the library's symbol table
  size_t slot_bytes;            // one slot of the array
  size_t address_offset;        // where a slot holds its buffer's address
  int slots_per_thread;         // the array's slots per thread the library was built for
  int least_slots;              // and at least this many
  size_t buffer_bytes;          // what the library maps for one buffer
  LibraryVersion first_verified;
  LibraryVersion last_verified;
};

// OpenBLAS as scipy-openblas32 builds it (without its per-thread
// allocator): an array `memory` of NUM_BUFFERS = max(50, 2 MAX_THREADS)
// slots of 64 bytes, each a lock word, then the address of its buffer (null
// until the buffer is mapped), whether it is in use, and padding; a buffer
// is an anonymous mapping of 32 MB. Verified on OpenBLAS 0.3.34
// (scipy-openblas32 0.3.34.481.3) by LibraryBufferTableTest: the slots that
// calls at once make the library map, the slot count against MAX_THREADS,
// and each buffer's mapping. The dependency's bound in pyproject.toml admits
// the same versions; both are raised together, after those tests pass on
// the new version.
inline constexpr LibraryBufferLayout kOpenBlasBufferLayout{
    "scipy_openblas_get_config", "memory", 64, 8, 2, 50, size_t{32} << 20, {0, 3, 34}, {0, 3, 34}};

// How many buffers OpenBLAS has mapped into the table it shares between
// threads: a call takes the first free slot and maps the buffer of a slot
// that has none, so the mapped slots are always the first ones, and a
// buffer is never unmapped. The array is found by its name in the library's
// symbol table. Nothing else reveals when the library maps a buffer: a
// count of the calls inside it runs ahead of the buffers it has, since a
// call spends part of its time between the library's buffer-taking
// routines.
class LibraryBufferTable {
 public:
  // No table: Mapped() is 0.
  LibraryBufferTable() = default;
  // The table of the library that `handle` (from dlopen) opened, laid out
  // as `layout` says: none when the library's configuration text names no
  // version the layout was verified on, its symbol table is missing or
  // holds no such array, or the array does not look as described (its size
  // not the configuration's slot count, the library's own first buffer
  // missing, an address that is not a page's, mapped slots after an empty
  // one). Every call then counts as one that may make the library map.
  static LibraryBufferTable Find(void* handle, const LibraryBufferLayout& layout = kOpenBlasBufferLayout);

  // The slots that the table of a library whose configuration text is
  // `config` ("OpenBLAS 0.3.34.481.3 DYNAMIC_ARCH ... MAX_THREADS=64") holds
  // under `layout`; 0 when the text names no version the layout was
  // verified on, or not the threads the library was built for.
  static int VerifiedSlots(std::string_view config, const LibraryBufferLayout& layout);

  bool found() const { return slots_ != nullptr; }
  // The number of slots with a buffer now (0 without a table).
  int Mapped() const;
  // The address of the buffer of a slot below Mapped().
  uintptr_t Buffer(int slot) const;

 private:
  LibraryBufferTable(const volatile unsigned char* slots, int count, size_t slot_bytes,
                     size_t address_offset);

  const volatile unsigned char* slots_ = nullptr;
  int count_ = 0;
  size_t slot_bytes_ = 0;
  size_t address_offset_ = 0;
};

}  // namespace taviron

#endif
