#include "driver/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/state.h"

namespace scrivel {

namespace {

// A block holds many lines; one per nesting level is kept for the run.
constexpr size_t kBlockSize = size_t{1} << 16;

FileKey KeyOf(const struct stat& info) {
  return FileKey{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

bool IsWriteTarget(const FileKey& key) {
  return std::find(run.writeTargets.begin(), run.writeTargets.end(), key) != run.writeTargets.end();
}

void Record(const std::string& name, const FileKey& key) {
  if (run.filesReadKeys.insert(key).second) run.filesRead.push_back(name);
}


// Why a file that is not the run's input may not be read now, if it may not.
InputOutcome Refusal(const FileKey& key) {
  if (std::find(run.openFiles.begin(), run.openFiles.end(), key) != run.openFiles.end()) {
    return InputOutcome::kCircular;
  }
  if (run.openFiles.size() >= kMaxOpenFiles) return InputOutcome::kTooDeep;
  if (run.filesOpened >= run.filesLimit) return InputOutcome::kTooMany;
  if (IsWriteTarget(key)) return InputOutcome::kIsOutput;
  return InputOutcome::kOpened;
}

}  // namespace

InputOutcome InputFile::Open(const std::string& name, bool first) {
  Close();
  const bool standardInput = first && name == "-";
  int fd = 0;
  struct stat info;
  if (!standardInput) {
    do {
      fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      // A cycle or a bound is reported as such even for a file that
      // cannot be read.
      if (!first && stat(name.c_str(), &info) == 0) {
        const InputOutcome refusal = Refusal(KeyOf(info));
        if (refusal != InputOutcome::kOpened) return refusal;
      }
      return InputOutcome::kCannotOpen;
    }
  }
  // A directory opens, but only as something that cannot be read.
  InputOutcome outcome = InputOutcome::kCannotOpen;
  if (fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode)) {
    outcome = first ? InputOutcome::kOpened : Refusal(KeyOf(info));
  }
  if (outcome != InputOutcome::kOpened) {
    if (!standardInput) close(fd);
    return outcome;
  }
  const FileKey key = KeyOf(info);
  fd_ = fd;
  ownsFd_ = !standardInput;
  regular_ = S_ISREG(info.st_mode);
  ended_ = false;
  ++run.filesOpened;
  run.openFiles.push_back(key);
  if (!standardInput) Record(name, key);
  return InputOutcome::kOpened;
}

long InputFile::Read(char* to, size_t size) {
  if (ended_) return 0;
  for (;;) {
    const ssize_t got = read(fd_, to, size);
    if (got >= 0) {
      ended_ = regular_ && static_cast<size_t>(got) < size;
      return static_cast<long>(got);
    }
    if (errno != EINTR) return -1;
  }
}

bool InputFile::Close() {
  if (fd_ < 0) return true;
  const bool closed = !ownsFd_ || close(fd_) == 0 || errno == EINTR;
  fd_ = -1;
  run.openFiles.pop_back();
  return closed;
}

LineReader::LineReader(InputFile& file, size_t limit) : file_(file), limit_(limit) {
  const size_t level = run.openFiles.size();
  if (run.readBlocks.size() < level) run.readBlocks.resize(level);
  auto& block = run.readBlocks[level - 1];
  if (!block) block = std::make_unique<char[]>(kBlockSize);
  block_ = block.get();
  size_ = kBlockSize;
}

LineReader::~LineReader() = default;

bool LineReader::Fill() {
  if (done_) return false;
  begin_ = 0;
  ++fills_;
  const long got = file_.Read(block_, size_);
  if (got <= 0) {
    done_ = true;
    failed_ = got < 0;
    end_ = 0;
    return false;
  }
  end_ = static_cast<size_t>(got);
  return true;
}


void AddWriteTarget(uint64_t device, uint64_t inode) {
  run.writeTargets.push_back(FileKey{device, inode});
}

}  // namespace scrivel
