// For unit tests: a scratch directory that is the current directory while
// it lives, with INCLUDE saved and restored around it.
#ifndef SCRIVEL_DRIVER_SCRATCH_DIR_H
#define SCRIVEL_DRIVER_SCRATCH_DIR_H

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace scrivel {

class ScratchDir {
 public:
  ScratchDir() {
    old_cwd_ = std::filesystem::current_path();
    if (const char* include = getenv("INCLUDE")) old_include_ = include;
    unsetenv("INCLUDE");
    std::string pattern = (std::filesystem::temp_directory_path() / "scrivel.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_cwd_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    if (old_include_) {
      setenv("INCLUDE", old_include_->c_str(), 1);
    } else {
      unsetenv("INCLUDE");
    }
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Writes `content` to `relative` (directories made as needed).
  void Write(const std::string& relative, const std::string& content) const {
    std::filesystem::path file = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  void MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(path_) / relative);
  }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path old_cwd_;
  std::optional<std::string> old_include_;
  std::string path_;
};

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_SCRATCH_DIR_H
