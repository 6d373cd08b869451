/*
 * Moves whole files between disk and memory through C stdio, in binary mode so that line ends pass
 * unchanged.
 */
#include "shell/file_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace korvo::shell {

bool readWholeFile(const std::string& path, std::string* text, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  std::string content;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  const bool failed = std::ferror(file) != 0;
  // Kept now because fclose may change errno.
  const int readError = errno;
  std::fclose(file);
  if (failed) {
    *error = std::strerror(readError);
    return false;
  }
  *text = std::move(content);
  return true;
}

bool writeWholeFile(const std::string& path, std::string_view text, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int writeError = errno;
  // fclose stands first so that it runs even after a short write. It also flushes buffered bytes,
  // so its failure means an incomplete file.
  if (std::fclose(file) != 0 || !written) {
    *error = std::strerror(written ? errno : writeError);
    return false;
  }
  return true;
}

}  // namespace korvo::shell
