/*
 * Moves bytes between descriptors or standard streams and memory, and cuts a source's bytes into
 * reads of limited length. LineReader::next works on the unread span between begin_ and end_ and
 * calls refill only when that span cannot settle the next read, so start must have named a source
 * first. End of input and errors are only noted by refill, and next reports them once the span is
 * used up. BlockSink sits in front of another sink and remembers a failure for good.
 */
#include "foundation/line_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>

namespace foundation {

bool FileSource::open(const char* name) {
  fd = ::open(name, O_RDONLY | O_CLOEXEC);
  return fd >= 0;
}

bool FileSource::close() {
  if (fd < 0) return true;
  const bool closed = ::close(fd) == 0;
  // Forgotten even when the close failed, so a second close cannot hit a descriptor number that
  // has been reused since.
  fd = -1;
  return closed;
}

long FileSource::read(char* to, long size) {
  for (;;) {
    const ssize_t got = ::read(fd, to, static_cast<size_t>(size));
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

bool FileSink::open(const char* name) {
  fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd >= 0;
}

bool FileSink::close() {
  if (fd < 0) return true;
  const bool closed = ::close(fd) == 0;
  fd = -1;
  return closed;
}

// The system may take only part: if 6 of 10 bytes go out, the next round writes the last 4. A
// result of 0 counts as failure, so the loop cannot spin.
bool FileSink::write(const char* text, long size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, text, static_cast<size_t>(size));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    text += put;
    size -= put;
  }
  return true;
}

long StreamSource::read(char* to, long size) {
  // Straight from the stream's buffer, what it holds at a time: a buffer
  // that breaks down while refilling throws, and what was taken before
  // the refill must not be lost with it.
  std::streambuf* buffer = in.rdbuf();
  try {
    // sgetc refills an empty buffer without consuming anything, so in_avail below then counts what
    // can be taken without another refill. When it gives no positive count, one byte is taken.
    if (std::istream::traits_type::eq_int_type(buffer->sgetc(), std::istream::traits_type::eof()))
      return 0;
    const std::streamsize ready = buffer->in_avail();
    return static_cast<long>(buffer->sgetn(to, std::min<std::streamsize>(ready > 0 ? ready : 1, size)));
  } catch (...) {
    return -1;
  }
}

bool StreamSink::write(const char* text, long size) {
  out.write(text, size);
  out.flush();
  return static_cast<bool>(out);
}

bool BlockSink::write(const char* text, long size) {
  if (failed_) return false;
  if (size <= capacity_ - used_) {
    std::memcpy(block_ + used_, text, static_cast<size_t>(size));
    used_ += size;
    return true;
  }
  // What was collected goes out first, which keeps the bytes in order. A text that fills the block
  // exactly stays there until the next non-empty write or a flush.
  if (!flush()) return false;
  if (size < capacity_) {
    std::memcpy(block_, text, static_cast<size_t>(size));
    used_ = size;
    return true;
  }
  failed_ = !to_.write(text, size);
  return !failed_;
}

bool BlockSink::flush() {
  if (failed_) return false;
  if (used_ > 0) failed_ = !to_.write(block_, used_);
  used_ = 0;
  return !failed_;
}

LineReader::LineReader(char* block, long capacity, long limit)
    : block_(block), capacity_(capacity), limit_(limit) {}

void LineReader::start(Source& source) {
  source_ = &source;
  begin_ = end_ = 0;
  atEnd_ = failed_ = false;
}

void LineReader::refill() {
  const long rest = end_ - begin_;
  if (begin_ > 0) {
    std::memmove(block_, block_ + begin_, static_cast<size_t>(rest));
    begin_ = 0;
    end_ = rest;
  }
  // next calls this with at most limit_ bytes unread, and capacity_ exceeds limit_, so there is
  // room for at least one byte. A request for 0 bytes would look like the end of the input.
  const long got = source_->read(block_ + end_, capacity_ - end_);
  if (got > 0) {
    end_ += got;
  } else if (got == 0) {
    atEnd_ = true;
  } else {
    failed_ = true;
  }
}

bool LineReader::next(const char*& text, long& length) {
  for (;;) {
    const long available = end_ - begin_;
    const char* start = block_ + begin_;
    // A line feed just past the limit is not looked for: with limit 4, "abcd\n" gives "abcd" and
    // then an empty read.
    const long window = available < limit_ ? available : limit_;
    const void* feed = std::memchr(start, '\n', static_cast<size_t>(window));
    if (feed != nullptr) {
      text = start;
      length = static_cast<const char*>(feed) - start;
      begin_ += length + 1;
      return true;
    }
    const bool noMore = atEnd_ || failed_;
    // Exactly limit_ bytes with more input possible falls through to refill, so that
    // lineEndFollows can see the next byte.
    if (available > limit_ || (available == limit_ && noMore)) {
      // Cut at the limit; whatever follows, a line feed included, is the
      // next read's.
      text = start;
      length = limit_;
      begin_ += limit_;
      return true;
    }
    if (noMore) {
      if (available == 0) return false;
      text = start;
      length = available;
      begin_ = end_;
      return true;
    }
    refill();
  }
}

bool LineReader::lineEndFollows() const {
  if (begin_ < end_) return block_[begin_] == '\n';
  return atEnd_;
}

}  // namespace foundation
