#ifndef TAVIRON_SIMULATOR_LIBRARY_BUFFER_TABLE_H
#define TAVIRON_SIMULATOR_LIBRARY_BUFFER_TABLE_H

#include <cstdint>

namespace taviron {

// How many buffers OpenBLAS has mapped into the table it shares between
// threads. A build of OpenBLAS without its per-thread allocator keeps a
// static array `memory` of slots of 64 bytes, each with the address of its
// buffer in its second word, null until the buffer is mapped; a call takes
// the first free slot and maps the buffer of a slot that has none, so the
// mapped slots are always the first ones, and a buffer is never unmapped.
// The array is found by its name in the library's symbol table. Nothing
// else reveals when the library maps a buffer: a count of the calls inside
// it runs ahead of the buffers it has, since a call spends part of its time
// between the library's buffer-taking routines.
class LibraryBufferTable {
 public:
  // No table: Mapped() is 0.
  LibraryBufferTable() = default;
  // The table of the library that `handle` (from dlopen) opened: none when
  // its symbol table is missing or holds no such array, or the array does
  // not look as described (its mapped slots not the first ones).
  static LibraryBufferTable Find(void* handle);

  bool found() const { return slots_ != nullptr; }
  // The number of slots with a buffer now (0 without a table).
  int Mapped() const;

 private:
  LibraryBufferTable(const volatile unsigned char* slots, int count);

  const volatile unsigned char* slots_ = nullptr;
  int count_ = 0;
};

}  // namespace taviron

#endif
