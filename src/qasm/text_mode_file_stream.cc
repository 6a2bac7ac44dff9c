/*
 * Reads a whole regular file into memory, up to kMaxBytes, drops the CR of each CR LF pair, and
 * serves the result through an internal string buffer. open calls close first, so a refused open
 * leaves an empty stream with failbit set. Only a complete read replaces the buffer and clears the
 * state.
 */
#include "qasm/text_mode_file_stream.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

#include "foundation/file_failure.h"

namespace taviron {

TextModeFileStream::TextModeFileStream() : std::istream(nullptr) {
  rdbuf(&buffer_);
}

void TextModeFileStream::open(const std::string& filename) {
  close();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(filename, error);
  const std::uintmax_t size =
      error ? 0 : std::filesystem::file_size(filename, error);
  // A missing file, or one whose size can't be read, leaves error set. A directory or other
  // non-regular file is refused too.
  if (error || !std::filesystem::is_regular_file(status) || size > kMaxBytes) {
    setstate(std::ios::failbit);
    return;
  }
  errno = 0;
  std::ifstream file(filename, std::ios::in | std::ios::binary);
  if (!file.is_open()) {
    // An open that failed for lack of memory throws bad_alloc instead of being reported as an
    // unreadable file.
    if (FileFailedForMemory()) throw std::bad_alloc();
    setstate(std::ios::failbit);
    return;
  }
  // The file may have changed since it was looked at: the read stops one
  // byte past the cap, and a file that reaches it is refused.
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size));
  std::string chunk(1 << 16, '\0');
  while (file && bytes.size() <= kMaxBytes) {
    const std::streamsize wanted = static_cast<std::streamsize>(
        std::min<std::uintmax_t>(chunk.size(), kMaxBytes + 1 - bytes.size()));
    file.read(chunk.data(), wanted);
    bytes.append(chunk.data(), static_cast<size_t>(file.gcount()));
  }
  if (file.bad() || bytes.size() > kMaxBytes) {
    setstate(std::ios::failbit);
    return;
  }
  buffer_.str(ToTextModeLineEnds(bytes));
  clear();
  open_ = true;
}

void TextModeFileStream::close() {
  buffer_.str(std::string());
  clear();
  open_ = false;
}

std::string ToTextModeLineEnds(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t k = 0; k < bytes.size(); ++k) {
    // Only a CR directly followed by LF is dropped; a lone or final CR is kept. For example,
    // "a\r\nb\r" becomes "a\nb\r".
    if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') {
      continue;
    }
    text.push_back(bytes[k]);
  }
  return text;
}

}  // namespace taviron
