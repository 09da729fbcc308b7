#include "context/parse_context.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace tessary {

void parse_context::begin_parse(input_stream* in, version_request version, const char* directory,
                                const char* file_name, message_sink* s) {
  input = in;
  version_mode_ = version.mode;
  forced_version_ =
      version.mode == version_mode::force ? intern(version.forced ? version.forced : "") : nullptr;
  if (directory) model_directory_ = directory;
  model_directory_name_ = intern(model_directory_);
  input_file_name_ = file_name ? intern(file_name) : nullptr;
  sink = s;
  result = nullptr;
  built = nullptr;
  error_count = 0;
}

parse_context::kept_words& parse_context::words_for(const char* key) {
  for (auto& [kept, words] : words_for_)
    if (kept == key) return words;
  return words_for_.emplace_back(key, kept_words()).second;
}

std::string parse_context::named_file_path(const char* name) const {
  std::string path;
  if (!model_directory_.empty()) {
    path = model_directory_;
    // A directory taken at a '/' already ends with its separator; one taken
    // at a backslash gets a second backslash, read as one separator.
    if (path.back() != '/') path += '\\';
  }
  return path += name;
}

file_presence parse_context::check_file_exists(const char* name) const {
  if (!name || !*name) return file_presence::exists;
  const std::string path = named_file_path(name);
  // Opened for reading and closed again, without waiting: a name that a
  // model gives may be a FIFO or a device, whose plain opening would block
  // the check or take a terminal.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return file_presence::exists;
  }
  return input_file_name_ ? file_presence::missing_in_model_directory
                          : file_presence::missing_in_working_directory;
}

}  // namespace tessary
