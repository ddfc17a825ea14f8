// The state of one scrivel run, the Engine, in named parts, and the records
// it keeps (symbols, macros). The messages it prints are in
// engine/messages.h.
//
// Everything that outlives a single file being read lives in the Engine
// built for the run, so a test or a fuzzer builds one, runs the whole
// preprocessor in-process, and throws it away.
#ifndef SCRIVEL_ENGINE_STATE_H
#define SCRIVEL_ENGINE_STATE_H

#include <cstdint>
#include <cstdio>
#include <bitset>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/line_map.h"
#include "engine/symbol_index.h"
#include "foundation/line_io.h"

#include "engine/state.h"

namespace scrivel {

// A message by its id in the table of messages (engine/messages.h).
enum class Msg : int;

// ---- Symbols ---------------------------------------------------------------

// One symbol: a name (case kept) and its value. `inUse` is set while the
// value is being resolved, which is how a symbol that refers to itself,
// directly or through others, is caught.
struct SymbolEntry {
  SymbolEntry() = default;
  explicit SymbolEntry(std::pmr::memory_resource* memory) : name(memory), value(memory) {}

  SymbolEntry* next = nullptr;
  uint64_t hash = 0;  // HashName(name), kept for the index
  std::pmr::string name;
  std::pmr::string value;
  int16_t inUse = 0;
  // The value holds the byte "&" (when it does not, it holds no
  // reference, in any character set).
  bool valueHasAmpersand = false;
  uint64_t order = 0;  // place in its list, for the first of several equal names
};

// A symbol list in order of first definition. `index` finds a name without a
// walk; it always names the first record of that name in list order.
struct SymbolList {
  SymbolEntry* first = nullptr;
  SymbolEntry* last = nullptr;
  SymbolIndex index;
  // Records whose name an earlier record of the list also has, by name and
  // then list order. Only ".gs attval" makes such names (it renames macro
  // symbols in place); `index` names the first of them.
  std::map<std::string, std::map<uint64_t, SymbolEntry*>, std::less<>> shadowed;
  uint64_t nextOrder = 0;
  // The longest name the list has held since it was cleared: a text longer
  // than that names no symbol and need not be hashed.
  size_t longestName = 0;
  // The plain symbols live for the run and are many: their records lie in
  // large blocks. The macro symbols come and go with each expansion and
  // are allocated one by one.
  bool blockMemory = true;
  // Bytes the list holds: each record with its name and value, for the
  // bound on what a run produces (engine/amplification.h).
  uint64_t held = 0;
  // A list of the macro symbols' kind is searched from its head while it
  // is short, as most attribute lists are, and indexed once it grows past
  // kShortList records (a reference with a thousand attributes).
  bool indexed = true;
  size_t count = 0;
  static constexpr size_t kShortList = 8;

  // `work` counts the steps of the run, `seed` is its seed of the name hash.
  SymbolList(uint64_t& work, const uint64_t& seed, bool block_memory = true)
      : index(work, seed), blockMemory(block_memory), indexed(block_memory), work_(work) {}
  SymbolList(const SymbolList&) = delete;
  SymbolList& operator=(const SymbolList&) = delete;
  ~SymbolList();
  void Clear();

  // The first record of that name in list order, or nullptr.
  SymbolEntry* Find(std::string_view name) const;
  SymbolEntry* Find(std::string_view name, uint64_t hash) const;
  // Enters a record that is appended under its name (before it joins the
  // chain).
  void Enter(SymbolEntry* entry);
  // Gives a record of the list the name `name`, keeping the index in step.
  void Rename(SymbolEntry* entry, std::string_view name);

  uint64_t Hash(std::string_view name) const { return index.Hash(name); }

 private:
  void Index(SymbolEntry* entry);
  uint64_t& work_;

 public:

  // A new record, not yet in the chain. The records of a block-memory list
  // live in large blocks of the host's table memory, one after another: a
  // large header's symbols take a few large pages instead of an allocation
  // and a page of their own each. The macro symbols come and go with each
  // expansion and are allocated one by one.
  SymbolEntry* NewEntry();
  // Gives back a record from NewEntry that never joined the chain.
  void DropEntry(SymbolEntry* entry);

 private:
  // Hands out the memory of an indexed list's records, names and values
  // one piece after another from large blocks. A record is made before its
  // name and value, so the three lie together and a lookup that reads the
  // record finds the rest in the next cache line or two. Given-back
  // pieces stay unused until the list is cleared; a value rewritten to a
  // longer one leaves its old place behind, and string capacity grows by
  // doubling, so that waste stays below the live size.
  class BlockMemory : public std::pmr::memory_resource {
   public:
    ~BlockMemory() override { Release(); }
    void Release();

   private:
    // Blocks grow from 64 KiB to 2 MiB, so that a run with a few symbols
    // does not take a large page for them.
    static constexpr size_t kFirstBlock = size_t{64} << 10;
    static constexpr size_t kLargestBlock = size_t{2} << 20;
    struct Block {
      char* bytes;
      size_t size;
    };

    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
      return this == &other;
    }

    std::vector<Block> blocks_;
    size_t used_ = 0;  // bytes of the last block handed out
  };

  BlockMemory memory_;
  // The records of a list whose records are allocated one by one, given
  // back by Clear and DropEntry and handed out again by NewEntry with the
  // room their strings had: the macro symbols of every expansion take the
  // records of the expansion before.
  SymbolEntry* spare_ = nullptr;
};

// ---- Macros ----------------------------------------------------------------

// One macro: its upper-cased name and its body lines exactly as read, line
// ends included. `inUse` is set while the macro is being expanded.
struct MacroEntry {
  MacroEntry* next = nullptr;
  std::string name;
  std::vector<std::string> lines;
  // Where each body line was read, under -L only (engine/line_map.h).
  std::vector<SourceLine> where;
  int16_t inUse = 0;
  uint64_t order = 0;  // place in the list
};

struct MacroList {
  MacroEntry* first = nullptr;
  MacroEntry* last = nullptr;
  // Upper-cased name -> first macro of that name in list order (the first
  // definition of a name stays in force). Kept in step with ".aa" renames.
  std::unordered_map<std::string, MacroEntry*> index;
  // The later macros of a name that `index` gives to an earlier one, in
  // list order, so that a rename finds the next one in force without a
  // walk of the list.
  std::unordered_map<std::string, std::map<uint64_t, MacroEntry*>> later;
  uint64_t nextOrder = 0;
  // Every byte that upper-cases to the first byte of a name a macro has
  // had: a tag that begins with another byte is no macro, which settles
  // most tags without upper-casing or hashing them. `firstNoted`: the
  // first bytes whose upper-casing partners are in `firstBytes` already.
  std::bitset<256> firstBytes;
  std::bitset<256> firstNoted;
  // The longest name a macro has had: a longer tag names no macro.
  size_t longestName = 0;
  // Bytes the macros hold: each record with its name, each body line with
  // its text. Every definition is kept, also one of a name already in
  // force, so this only grows.
  uint64_t held = 0;

  MacroList() = default;
  MacroList(const MacroList&) = delete;
  MacroList& operator=(const MacroList&) = delete;
  ~MacroList() { Clear(); }
  void Clear();
};

// ---- Conditional sections ---------------------------------------------------

constexpr int kMaxConfigs = 20;

// ---- Files -------------------------------------------------------------------

constexpr size_t kMaxFilesPerRun = size_t{1} << 20;

// ---- The run ---------------------------------------------------------------

// A file's identity on the host: device and inode, whatever its name.
struct FileKey {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileKey&) const = default;
};
struct FileKeyHash {
  size_t operator()(const FileKey& key) const {
    return static_cast<size_t>(key.device * 0x9E3779B97F4A7C15ull ^ key.inode);
  }
};

struct CountryCode {
  uint16_t country = 0;   // 0: the current country
  uint16_t codepage = 0;  // 0: the current code page
};

// The parts of one run. Each is a plain value; a function gets the engine
// (or the parts it uses) passed in, and nothing of a run outlives it.

// What the command line sets, read everywhere.
struct Settings {
  int16_t allow_warnings = 0;   // -W
  int16_t verbose = 0;          // -V
  int16_t resolve_artwork = 1;  // -N clears it
  int16_t ignore_sys_fls = 0;   // -S
  int16_t errors_fail = 0;      // -E: a run that reported an error ends with 4
  // -I directories, searched after the current directory and before those
  // of INCLUDE, in command-line order.
  std::vector<std::string> includeDirs;
  // Whether the run may take its shortcuts: what it remembers of earlier
  // resolutions, searches and files, and the passes that settle a name or
  // a line at once. Each gives exactly what the plain rule gives; tests run
  // documents both ways and compare. The plain rule alone still ends on
  // every input, only slower.
  bool memo = true;
  // Double-byte lead-byte table: up to 100 (first, last) ranges, ended by
  // the first pair holding a 0 byte. Empty means every byte is a character.
  CountryCode ctry_code;
  unsigned char vectors[200] = {0};
  // The bound on what a run produces against what it read (see
  // engine/amplification.h): --max-amplification (0: no bound) and
  // --amplification-threshold.
  uint64_t maxAmplification = 100;
  uint64_t amplificationThreshold = uint64_t{8} << 20;
};

// A file being read and the counter of its current line.
struct Place {
  const char* file;
  const long* line;
};

// Where messages go (standard output in the program; tests may point it
// elsewhere), the errors shown so far (messages of an error kind), for -E,
// and whether messages could not be written (reported once).
//
// `places`: the files being read right now, innermost last, for a message
// about the run as a whole that arises while it reads (the amplification
// bound). `bytes`: what the messages shown while they are read came to.
struct Diagnostics {
  FILE* msgout = stdout;
  long errors = 0;
  bool messagesLost = false;
  std::vector<Place> places;
  uint64_t bytes = 0;
  // The "<file:line>" of the last placed message, for the next one at the
  // same place (a resolution said again says many at one place).
  std::string prefixFile;
  long prefixLine = -1;
  bool prefixKnown = false;
  std::string prefix;
};

// The one output of the run. The output is a stream in tests and, in real
// runs, the sink every output of the three programs is written through
// (the document's file, or standard output); a write that fails there is
// remembered in `failed`. Output gathers in `pending` and goes out in large writes: a
// line leaves the scanner in several pieces, and a library call per piece
// would cost more than the scanning itself. FlushOut(run) empties it.
struct Output {
  static constexpr size_t kPending = size_t{1} << 18;
  FILE* file = nullptr;
  foundation::Sink* sink = nullptr;
  bool failed = false;
  int error = 0;  // why it failed
  std::unique_ptr<char[]> pending{new char[kPending]};
  size_t used = 0;
  uint64_t written = 0;  // handed on from `pending` so far
};

// Symbols: the plain ones live for the run; the macro symbols hold the
// attributes of the macro references being expanded.
struct SymbolTable {
  explicit SymbolTable(uint64_t& work);
  // The seed of the name hash, new for every run, so that names chosen to
  // collide in one run do not collide in the next. A test may set it while
  // both lists are empty.
  uint64_t hashSeed = 0;
  SymbolList plain;
  SymbolList macro;
  // Counts every change of a plain or a macro symbol: what was learned of
  // the symbols holds while it stays as it was.
  uint64_t generation = 0;
  uint64_t found = 0;  // lookups that found a symbol, ever
};

// Macros, the macro whose body is being collected (none outside a
// definition), and the expansions in progress: how deeply they nest, the
// macro the outermost one's reference named, the body lines written for it
// so far, and whether it has been cut short.
struct Macros {
  MacroList list;
  MacroEntry* current = nullptr;
  int depth = 0;
  const MacroEntry* outermost = nullptr;
  long expandedLines = 0;
  bool expansionCut = false;
};

// Configuration sections, shared by all files of the run.
enum class ConfigAction : int16_t {
  kNone = 0,     // no ".when" since the section began
  kInsert = 1,   // the last ".when" kept its lines
  kDelete = 2,   // the last ".when" dropped its lines
  kDeleted = 3,  // the section began inside deleted lines
};
struct Conditions {
  int16_t current_config = 0;
  std::string config_name[kMaxConfigs];
  ConfigAction config_action[kMaxConfigs] = {};
};

// The tokenizer's one shared state: a copy of the text being tokenized,
// where the next token begins, and the text's length as it was given.
struct Tokenizer {
  std::string text;
  long pos = 0;
  long len = 0;
};

// A message as a resolution said it: which it was, and its text after the
// "<file:line>" prefix as its arguments made it.
struct Message {
  Msg id;
  // Shared: a message said again is kept again, by every resolution that
  // logs it, and copying its text each time cost more than saying it.
  std::shared_ptr<const std::string> text;
};

// Names looked up as they lie in a line, without a copy, under the run's
// seed, each hash counted as work.
struct NameHash {
  using is_transparent = void;
  const uint64_t* seed;
  uint64_t* work;
  size_t operator()(std::string_view name) const;
};

// The symbol resolution in progress (GetSymbolValue): how deeply it is
// nested, how much text it has built, why it gave up (0: it has not), and
// every symbol whose value it is resolving, innermost last.
struct Resolution {
  int depth = 0;
  size_t built = 0;
  int giveUp = 0;
  std::vector<SymbolEntry*> marked;
  // The symbols it reported recursive, in order.
  std::vector<SymbolEntry*> recursive;
  // The name as it was given, for the message when it gives up; kept here
  // so that a resolution does not allocate.
  std::string given;
  // Its messages in order, while `logging`: a part of it that becomes a
  // learned item copies its stretch.
  bool logging = false;
  std::vector<Message> log;
  int deepest = 0;  // the deepest `depth` it reached
};

// What resolutions have learned, valid while the symbols' generation stays
// as it was when it was learned and -W is as it was (see symbols.cc).
struct ResolutionMemo {
  explicit ResolutionMemo(NameHash hash) : undefined(0, hash), resolved(0, hash) {}
  uint64_t generation = 0;
  int16_t warnings = 0;
  // A name no symbol answers to at any step of its resolution: what the
  // resolution charged, how deep it went, and what it reported.
  struct Undefined {
    size_t charged = 0;
    int levels = 0;
    std::vector<Message> messages;
  };
  std::unordered_map<std::string, Undefined, NameHash, std::equal_to<>> undefined;
  // A whole resolution as GetSymbolValue gave it.
  struct Resolved {
    int result = 0;
    int giveUp = 0;
    std::string text;
    std::vector<Message> messages;
  };
  std::unordered_map<std::string, Resolved, NameHash, std::equal_to<>> resolved;
  size_t bytes = 0;  // held by the two maps, for their bound
  // The last name that GetSymbolValue found, at once, to resolve to nothing
  // without a message, while the generation was `nothingGeneration`: the
  // scanner asks about it right after.
  std::string nothing;
  uint64_t nothingGeneration = UINT64_MAX;
};

// Steps of scanning, copying and lookup the engine has taken in this run:
// every loop over text adds what it passes over. The fuzz targets hold it
// against the size of the input and the output, so that a text that makes
// some loop go quadratic is caught even when it is fast. `textIn` is the
// text handed to the engine (lines to scan, directive arguments, names to
// resolve, attribute texts and body lines that rename attributes), and
// `inserted` the text resolutions inserted: with the output and the
// messages, what `work` is held against.
//
// `read` is what the run read: the bytes of each distinct file, once
// however often it is imbedded, and of the command line. What the run
// produces is held against it (engine/amplification.h); `bounded` is set
// once that bound has stopped the run.
struct WorkMeter {
  uint64_t work = 0;
  uint64_t textIn = 0;
  uint64_t inserted = 0;
  uint64_t read = 0;
  bool bounded = false;
};

// What a stored symbol, macro or macro line counts as held beside its text,
// for the amplification bound: a fixed figure near the size of its record,
// so that where a run stops does not depend on how the build lays records
// out.
constexpr uint64_t kHeldRecordBytes = 64;

// The room of a table of where references end (engine/reference_ends.h),
// kept from one text to the next.
struct ReferenceEndsRoom {
  std::vector<uint32_t> upTo;
  // For a grammar with quotes: where the next double and single quote are.
  std::vector<uint32_t> nextDouble;
  std::vector<uint32_t> nextSingle;
};

// Room that the engine's loops reuse from one call to the next, so that
// the common paths do not allocate.
struct Scratch {
  // The line scanner's, one per macro nesting level (a line's macro
  // expansion scans lines of its own): its copy of a reference and its
  // table of where references end. Each stays where it is while deeper
  // levels are added.
  struct Scan {
    std::string ref;
    ReferenceEndsRoom ends;
  };
  std::vector<std::unique_ptr<Scan>> scan;
  // A resolution's, one per nesting level.
  struct Level {
    std::string text;
    ReferenceEndsRoom ends;
    std::string inner;
  };
  std::deque<Level> levels;
  // The one-pass survey's tables: for a search that begins at a place, the
  // deepest nesting of the references it passes over and the calls they
  // make; and where the searches end.
  struct SurveyStep {
    uint32_t nest;
    uint64_t calls;
  };
  std::vector<SurveyStep> survey;
  ReferenceEndsRoom surveyEnds;
  // The directive words of ".nameit", and a macro name upper-cased for
  // its lookup.
  std::string symbolWord;
  std::string textWord;
  std::string upper;
  // The tokens of a macro reference's attributes, and the resolved value
  // of an attribute written as a reference.
  std::vector<std::string> attributes;
  std::string attributeValue;
};

// The files of the run (driver/input_files): those being read right now,
// innermost last, so cycles and runaway nesting are caught; the files the
// run writes, which no input may be; every file opened to read, in the
// order first opened and each once, for the dependency file; how many
// opens there were in all; and one read block per nesting level.
struct FoundFile {
  std::string name;  // the name as cleaned
  std::string path;  // the file found
  bool found = true;  // false: no file has the name (`path` is empty)
};
struct InputFiles {
  explicit InputFiles(NameHash hash) : searches(0, hash) {}
  std::vector<FileKey> open;
  std::vector<FileKey> writeTargets;
  std::vector<std::string> read;
  std::unordered_set<FileKey, FileKeyHash> readKeys;
  size_t opened = 0;
  bool limitReported = false;
  // Files one run opens to read in all. Real documents open a few hundred;
  // a tree of imbeds that doubles at every level meets this long before it
  // could run for hours. Tests lower it to show the bound on a small tree.
  size_t limit = kMaxFilesPerRun;
  std::vector<std::unique_ptr<char[]>> readBlocks;
  // A run reads a small file once: its contents by the name it was opened
  // under, with its identity, and what the search made of an imbed name.
  // A file imbedded again is taken from here, without a system call.
  struct CachedFile {
    FileKey key;
    std::string text;
  };
  std::unordered_map<std::string, CachedFile> cache;
  size_t cacheBytes = 0;
  // What the search made of each name as written, found or not, and the
  // bytes that takes; how many searches the run has made.
  std::unordered_map<std::string, FoundFile, NameHash, std::equal_to<>> searches;
  size_t searchBytes = 0;
  size_t searched = 0;
};

// One run of scrivel: everything it knows and does, in named parts. Built
// fresh for each run (a test or a fuzzer builds one and throws it away);
// the name hash gets a new random seed.
struct Engine {
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Settings settings;
  WorkMeter meter;
  Diagnostics diag;
  Output output;
  SymbolTable symbols;
  Macros macros;
  Conditions conditions;
  Tokenizer tokenizer;
  Resolution resolution;
  ResolutionMemo memo;
  Scratch scratch;
  InputFiles files;
  LineMap lineMap;
};

// Ends the run with an exit code (8 for the fatal conditions). The entry
// point catches it, so an in-process run unwinds instead of leaving the
// process.
struct RunEnded {
  int code;
};
[[noreturn]] void EndRun(int code);

// ---- Output ----------------------------------------------------------------

// Hands what is gathered in run.output.pending to the output (dropped when
// there is none). Called before the output is checked or closed, and by
// tests before they read what was written.
void FlushOut(Engine& run);

// The part of WriteOut for a piece that does not fit what is left.
void WriteOutLong(Engine& run, const char* text, size_t length);

// Writes to the output through the run's own buffer; no flush per line.
inline void WriteOut(Engine& run, const char* text, size_t length) {
  Output& out = run.output;
  if (length > Output::kPending - out.used) {
    WriteOutLong(run, text, length);
    return;
  }
  char* to = out.pending.get() + out.used;
  out.used += length;
  // Most pieces are a few bytes (a colon, a word, a symbol's value): they
  // are copied as two overlapping words instead of with a library call.
  if (length >= 8 && length <= 16) {
    uint64_t head, tail;
    memcpy(&head, text, 8);
    memcpy(&tail, text + length - 8, 8);
    memcpy(to, &head, 8);
    memcpy(to + length - 8, &tail, 8);
  } else if (length >= 4 && length < 8) {
    uint32_t head, tail;
    memcpy(&head, text, 4);
    memcpy(&tail, text + length - 4, 4);
    memcpy(to, &head, 4);
    memcpy(to + length - 4, &tail, 4);
  } else if (length == 1) {
    *to = *text;
  } else {
    memcpy(to, text, length);
  }
}
inline void WriteOut(Engine& run, std::string_view text) { WriteOut(run, text.data(), text.size()); }

}  // namespace scrivel

#endif  // SCRIVEL_ENGINE_STATE_H
