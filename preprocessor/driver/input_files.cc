#include "driver/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/state.h"
#include "foundation/output_file.h"

namespace scrivel {

namespace {

// A block holds many lines; one per nesting level is kept for the run.
constexpr size_t kBlockSize = size_t{1} << 16;

// The files a run keeps to read again: up to one block each, and so much
// in all. Imbeds of the same few snippets are what repeats; a run that
// reads more than this reads the rest from the disk each time.
constexpr size_t kKeptFileSize = kBlockSize;
constexpr size_t kKeptBytes = size_t{32} << 20;

FileKey KeyOf(const struct stat& info) {
  return FileKey{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

bool IsWriteTarget(Engine& run, const FileKey& key) {
  return std::find(run.files.writeTargets.begin(), run.files.writeTargets.end(), key) != run.files.writeTargets.end();
}

// Records a file opened to read; true the first time the run opens it.
bool Record(Engine& run, const std::string& name, const FileKey& key) {
  if (!run.files.readKeys.insert(key).second) return false;
  run.files.read.push_back(name);
  return true;
}


// Why a file that is not the run's input may not be read now, if it may not.
InputOutcome Refusal(Engine& run, const FileKey& key) {
  if (std::find(run.files.open.begin(), run.files.open.end(), key) != run.files.open.end()) {
    return InputOutcome::kCircular;
  }
  if (run.files.open.size() >= kMaxOpenFiles) return InputOutcome::kTooDeep;
  if (run.files.opened >= run.files.limit) return InputOutcome::kTooMany;
  if (IsWriteTarget(run, key)) return InputOutcome::kIsOutput;
  return InputOutcome::kOpened;
}

}  // namespace

InputOutcome InputFile::Open(const std::string& name, bool first) {
  Close();
  if (!first) {
    if (auto it = run.files.cache.find(name); it != run.files.cache.end()) {
      const InputOutcome refusal = Refusal(run, it->second.key);
      if (refusal != InputOutcome::kOpened) return refusal;
      memory_ = &it->second.text;
      handed_ = 0;
      ++run.files.opened;
      run.files.open.push_back(it->second.key);
      return InputOutcome::kOpened;
    }
  }
  const bool standardInput = first && name == "-";
  int fd = 0;
  struct stat info;
  if (!standardInput) {
    do {
      fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      error_ = errno;
      if (IsSystemFault(error_)) return InputOutcome::kFault;
      // A cycle or a bound is reported as such even for a file that
      // cannot be read.
      if (!first && stat(name.c_str(), &info) == 0) {
        const InputOutcome refusal = Refusal(run, KeyOf(info));
        if (refusal != InputOutcome::kOpened) return refusal;
      }
      return InputOutcome::kCannotOpen;
    }
  }
  // A directory opens, but only as something that cannot be read.
  InputOutcome outcome = InputOutcome::kCannotOpen;
  error_ = EISDIR;
  if (fstat(fd, &info) != 0) {
    error_ = errno;
    outcome = InputOutcome::kFault;
  } else if (!S_ISDIR(info.st_mode)) {
    outcome = first ? InputOutcome::kOpened : Refusal(run, KeyOf(info));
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
  ++run.files.opened;
  run.files.open.push_back(key);
  // What a run read is each file once, however often it is imbedded.
  counting_ = standardInput ? true : Record(run, name, key);
  keeping_ = !first && run.settings.memo && regular_ && info.st_size >= 0 &&
             static_cast<uint64_t>(info.st_size) <= kKeptFileSize &&
             run.files.cacheBytes + static_cast<size_t>(info.st_size) <= kKeptBytes;
  wholeRead_ = false;
  kept_.clear();
  if (keeping_) {
    keptName_ = name;
    keptKey_ = key;
  }
  return InputOutcome::kOpened;
}

long InputFile::Read(char* to, size_t size) {
  if (memory_) {
    const size_t n = std::min(size, memory_->size() - handed_);
    memcpy(to, memory_->data() + handed_, n);
    handed_ += n;
    return static_cast<long>(n);
  }
  if (ended_) return 0;
  for (;;) {
    const ssize_t got = read(fd_, to, size);
    if (got >= 0) {
      if (counting_) run.meter.read += static_cast<uint64_t>(got);
      ended_ = regular_ && static_cast<size_t>(got) < size;
      if (keeping_) {
        // A file that grew past the size it had is not kept.
        keeping_ = kept_.size() + static_cast<size_t>(got) <= kKeptFileSize;
        if (keeping_) kept_.append(to, static_cast<size_t>(got));
        wholeRead_ = ended_ || got == 0;
      }
      return static_cast<long>(got);
    }
    if (errno != EINTR) {
      error_ = errno;
      keeping_ = false;
      return -1;
    }
  }
}

// Keeps the text of a file read to its end for the opens that follow.
void InputFile::Remember() {
  if (!keeping_ || !wholeRead_ || run.files.cacheBytes + kept_.size() > kKeptBytes) return;
  run.files.cacheBytes += kept_.size();
  run.files.cache.emplace(keptName_, InputFiles::CachedFile{keptKey_, std::move(kept_)});
}

bool InputFile::Close() {
  if (memory_) {
    memory_ = nullptr;
    run.files.open.pop_back();
    return true;
  }
  if (fd_ < 0) return true;
  const bool closed = !ownsFd_ || close(fd_) == 0 || errno == EINTR;
  if (!closed) error_ = errno;
  fd_ = -1;
  run.files.open.pop_back();
  if (closed) Remember();
  keeping_ = false;
  kept_.clear();
  return closed;
}

PieceReader::PieceReader(Engine& run, InputFile& file, size_t limit)
    : run(run), file_(file), limit_(limit) {
  if (const std::string* text = file.Memory()) {
    // The text is read where it lies, as one block that is never refilled.
    block_ = const_cast<char*>(text->data());
    size_ = text->size();
    end_ = text->size();
    done_ = true;
    fills_ = 1;
    return;
  }
  const size_t level = run.files.open.size();
  if (run.files.readBlocks.size() < level) run.files.readBlocks.resize(level);
  auto& block = run.files.readBlocks[level - 1];
  if (!block) block = std::make_unique<char[]>(kBlockSize);
  block_ = block.get();
  size_ = kBlockSize;
}

PieceReader::~PieceReader() = default;

bool PieceReader::Fill() {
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


bool IsSystemFault(int error) {
  switch (error) {
    case EIO:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case ENOBUFS:
    case ESTALE:
    case ETIMEDOUT:
      return true;
    default:
      return false;
  }
}

void ReportReason(Engine& run, const std::string& file, int error) {
  fflush(run.diag.msgout);
  foundation::reportReason("scrivel", file.c_str(), error);
}

void EndRunOnFault(Engine& run, const std::string& file, int error) {
  ReportReason(run, file, error);
  EndRun(8);
}

void AddWriteTarget(Engine& run, uint64_t device, uint64_t inode) {
  run.files.writeTargets.push_back(FileKey{device, inode});
}

}  // namespace scrivel
