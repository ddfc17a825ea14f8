// bench_gen: writes the inputs of the benchmark suite, the same bytes for the
// same arguments on every machine (one seeded generator, no locale, no
// clock). Written in C++ rather than a script so that `make bench` needs
// nothing beyond the compiler that builds the tools.
//
//   bench_gen doc     LINES SYMBOLS SEED PREFIX
//       PREFIX.scr  a help document for scrivel: SYMBOLS ".nameit" symbols,
//                   three macros with attributes, LINES lines of prose with
//                   ordinary tags, symbol and macro references and
//                   conditional sections (".config"/".when" on PRO)
//       PREFIX.c    the same content for the C preprocessor: symbols as
//                   object-like macros, macro references as function-like
//                   macros, the sections as #ifdef PRO
//       PREFIX.m4   the same content for m4 -P (m4_define, m4_ifdef and
//                   m4_divert for the sections)
//   bench_gen header  DEFINES SEED FILE
//       a C header of DEFINES "#define" lines: numbers, hex, small
//       expressions over earlier defines, strings, trailing comments,
//       #ifdef/#else blocks and an occasional #if
//   bench_gen tree    FILES BYTES SEED DIR
//       FILES C and C++ sources of BYTES bytes in all, flat in DIR
//   bench_gen exports LINES SEED FILE
//       a module-definition file of LINES export lines "Name @ordinal"
//   bench_gen hostile SCALE DIR
//       pairs of inputs in DIR, KIND.bad.* and KIND.good.*: a kind of input
//       that once made scrivel slow and a benign one of the same size and
//       shape (see Hostile below), at 1/SCALE of the full size
//
// The body of a document depends only on LINES and SEED: SYMBOLS changes
// which symbol each reference names, never the shape of the text, and every
// symbol name and value has the same width. So two documents that differ
// only in SYMBOLS have the same references and the same output size, and
// their times compare the cost of a lookup among few and among many symbols.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "engine/symbol_index.h"

namespace {

// splitmix64: tiny, fast and the same everywhere.
struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
  bool chance(uint32_t percent) { return below(100) < percent; }
};

// A buffered output file that ends the program on any failure, so a full
// disk never leaves a silently short input behind.
class Out {
 public:
  explicit Out(const std::string& name) : name_(name), file_(std::fopen(name.c_str(), "wb")) {
    if (!file_) fail();
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  }
  ~Out() {
    if (std::fclose(file_) != 0) fail();
  }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  void put(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail();
  }
  void put(const char* text) { put(std::string(text)); }

 private:
  [[noreturn]] void fail() {
    std::perror(name_.c_str());
    std::exit(1);
  }
  std::string name_;
  FILE* file_;
};

// Prose without the characters that one of the dialects reserves: no quotes
// or backquotes (m4 and C quoting), no "#" (m4 comments), no "/" (C
// comments), no parentheses or commas (macro arguments), no "&" or ":"
// outside the references themselves.
const char* const kWords[] = {
    "the",     "window",   "opens",    "with",      "project",  "you",       "used",
    "last",    "select",   "a",        "file",      "from",     "list",      "and",
    "press",   "button",   "to",       "save",      "changes",  "report",    "shows",
    "every",   "panel",    "of",       "current",   "view",     "toolbar",   "menu",
    "choose",  "option",   "settings", "are",       "kept",     "for",       "next",
    "session", "printing", "page",     "layout",    "preview",  "document",  "help",
    "topic",   "explains", "how",      "field",     "value",    "is",        "checked",
    "when",    "dialog",   "closes",   "entry",     "in",       "table",     "can",
    "be",      "edited",   "directly", "or",        "through",  "its",       "properties",
    "new",     "records",  "appear",   "at",        "end",      "sorted",    "by",
    "name",    "date",     "size",     "status",    "line",     "shows",     "progress",
};
constexpr uint32_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

const char* const kKeys[] = {"F1", "F3", "F5", "Enter", "Esc", "Tab", "Home", "End", "Insert"};
constexpr uint32_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

std::string Words(Rng& rng, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += kWords[rng.below(kWordCount)];
  }
  return text;
}

std::string SymbolName(uint32_t index) {
  char name[16];
  std::snprintf(name, sizeof name, "s%05u", index);
  return name;
}

std::string SymbolValue(uint32_t index) {
  char value[32];
  std::snprintf(value, sizeof value, "Widget Studio %05u", index);
  return value;
}

// One piece of a line in the three dialects.
struct Line {
  std::string scr, c, m4;
  void text(const std::string& t) {
    scr += t;
    c += t;
    m4 += t;
  }
  // The reference is drawn before the symbol count is applied, so the draws
  // (and so the rest of the text) are the same for every symbol count.
  void symbol(Rng& rng, uint32_t symbols) {
    const std::string name = SymbolName(static_cast<uint32_t>(rng.next() % symbols));
    scr += "&" + name + ".";
    c += name;
    m4 += name;
  }
  void note(const std::string& t) {
    scr += ":note text='" + t + "'.";
    c += "NOTE(" + t + ")";
    m4 += "NOTE(" + t + ")";
  }
  void kbd(const char* key) {
    scr += std::string(":kbd ") + key + ".";
    c += std::string("KBD(") + key + ")";
    m4 += std::string("KBD(") + key + ")";
  }
  void topic(uint32_t id, const std::string& title) {
    scr += ":topic id=" + std::to_string(id) + " title='" + title + "'.";
    c += "TOPIC(" + std::to_string(id) + ", " + title + ")";
    m4 += "TOPIC(" + std::to_string(id) + ", " + title + ")";
  }
  void end(Out& scr_out, Out& c_out, Out& m4_out) {
    scr_out.put(scr + "\n");
    c_out.put(c + "\n");
    m4_out.put(m4 + "\n");
    scr.clear();
    c.clear();
    m4.clear();
  }
};

// A prose line: optional opening tag, words, symbol references, highlights,
// links and inline key macros.
void Prose(Rng& rng, uint32_t symbols, Line& line) {
  const uint32_t kind = rng.below(100);
  if (kind < 30) line.text(":p.");
  line.text(Words(rng, 3 + static_cast<int>(rng.below(3))) + " ");
  line.symbol(rng, symbols);
  line.text(" " + Words(rng, 1 + static_cast<int>(rng.below(3))));
  if (rng.chance(35)) {
    line.text(" :hp2." + Words(rng, 1) + ":ehp2. " + Words(rng, 1));
  }
  if (rng.chance(25)) {
    line.text(" ");
    line.symbol(rng, symbols);
  }
  if (rng.chance(12)) {
    line.text(" :link reftype=hd res=" + std::to_string(100 + rng.below(900)) + "." +
              Words(rng, 2) + ":elink.");
  }
  if (rng.chance(6)) {
    line.text(" press ");
    line.kbd(kKeys[rng.below(kKeyCount)]);
  }
  line.text(".");
}

int Doc(long lines, uint32_t symbols, uint64_t seed, const std::string& prefix) {
  Out scr(prefix + ".scr"), c(prefix + ".c"), m4(prefix + ".m4");
  m4.put("m4_changecom()m4_dnl\n");
  for (uint32_t i = 0; i < symbols; ++i) {
    const std::string name = SymbolName(i), value = SymbolValue(i);
    scr.put(".nameit symbol=" + name + " text='" + value + "'\n");
    c.put("#define " + name + " " + value + "\n");
    m4.put("m4_define(`" + name + "', `" + value + "')m4_dnl\n");
  }
  scr.put(".dm note on\n:p.:hp2.Note&colon.:ehp2. &text.\n.dm off\n"
          ".dm kbd on\n:hp2.&*1.:ehp2.\n.dm off\n"
          ".dm topic on\n.gs attval title\n:h1 res=&id..&TITLE.\n.dm off\n");
  c.put("#define NOTE(text) :p.:hp2.Note&colon.:ehp2. text\n"
        "#define KBD(key) :hp2.key:ehp2.\n"
        "#define TOPIC(id, title) :h1 res=id.title\n");
  m4.put("m4_define(`NOTE', `:p.:hp2.Note&colon.:ehp2. $1')m4_dnl\n"
         "m4_define(`KBD', `:hp2.$1:ehp2.')m4_dnl\n"
         "m4_define(`TOPIC', `:h1 res=$1.$2')m4_dnl\n");

  Rng rng(seed);
  Line line;
  long written = 0;
  uint32_t topic = 1000;
  while (written < lines) {
    const uint32_t kind = rng.below(1000);
    if (kind < 5 && lines - written >= 9) {
      // A conditional section: three lines for the professional edition,
      // two for the standard one (9 lines in the document).
      scr.put(".config edition on\n.when 'PRO' INSERT\n");
      c.put("#ifdef PRO\n");
      m4.put("m4_ifdef(`PRO', `m4_divert(0)', `m4_divert(-1)')m4_dnl\n");
      for (int i = 0; i < 3; ++i) {
        Prose(rng, symbols, line);
        line.end(scr, c, m4);
      }
      scr.put(".when 'PRO' DELETE\n");
      c.put("#else\n");
      m4.put("m4_ifdef(`PRO', `m4_divert(-1)', `m4_divert(0)')m4_dnl\n");
      for (int i = 0; i < 2; ++i) {
        Prose(rng, symbols, line);
        line.end(scr, c, m4);
      }
      scr.put(".config edition off\n");
      c.put("#endif\n");
      m4.put("m4_divert(0)m4_dnl\n");
      written += 9;
      continue;
    }
    if (kind < 25) {
      line.topic(topic++, "Working with the " + Words(rng, 2));
    } else if (kind < 45) {
      line.text(":h2 res=" + std::to_string(topic++) + ".");
      line.symbol(rng, symbols);
      line.text(" " + Words(rng, 2));
    } else if (kind < 70) {
      line.note(Words(rng, 6) + ".");
    } else {
      Prose(rng, symbols, line);
    }
    line.end(scr, c, m4);
    ++written;
  }
  return 0;
}

int Header(long defines, uint64_t seed, const std::string& name) {
  Out out(name);
  Rng rng(seed);
  out.put("/* Help panel ids, colours and titles of the application. */\n"
          "#ifndef APP_RESOURCE_H\n#define APP_RESOURCE_H\n\n"
          "#define IDH_BASE 100\n#define VERSION 3\n");
  long count = 3;  // the guard, IDH_BASE and VERSION
  long numbered = 0;  // IDH_N0 .. IDH_N<numbered-1> are plain numbers, always taken
  long feature = 0;
  while (count < defines) {
    const uint32_t kind = rng.below(100);
    char line[256];
    if (kind < 4 && defines - count >= 3) {
      // A feature switch and a block that depends on it.
      std::snprintf(line, sizeof line,
                    "#define FEATURE_%ld 1\n#ifdef FEATURE_%ld\n#define FEAT_VAL_%ld 0x%04X\n"
                    "#else\n#define FEAT_VAL_%ld 0\n#endif\n",
                    feature, feature + (rng.chance(50) ? 0 : 1), feature, rng.below(0x10000),
                    feature);
      ++feature;
      count += 3;
    } else if (kind < 6 && defines - count >= 2) {
      std::snprintf(line, sizeof line, "#if VERSION > 2\n#define LIMIT_%ld %u\n#endif\n", count,
                    rng.below(5000));
      count += 1;
    } else if (kind < 40 || numbered == 0) {
      std::snprintf(line, sizeof line, "#define IDH_N%ld %u\n", numbered, 1000 + rng.below(60000));
      ++numbered;
      count += 1;
    } else if (kind < 55) {
      std::snprintf(line, sizeof line, "#define CLR_%ld 0x%06X\n", count, rng.below(0x1000000));
      count += 1;
    } else if (kind < 70) {
      std::snprintf(line, sizeof line, "#define IDH_P%ld IDH_BASE+%u\n", count, rng.below(5000));
      count += 1;
    } else if (kind < 80) {
      std::snprintf(line, sizeof line, "#define IDH_Q%ld (IDH_N%u+4)*2\n", count,
                    rng.below(static_cast<uint32_t>(numbered)));
      count += 1;
    } else if (kind < 92) {
      std::snprintf(line, sizeof line, "#define TITLE_%ld \"%s\"\n", count,
                    Words(rng, 3).c_str());
      count += 1;
    } else {
      std::snprintf(line, sizeof line, "#define SLOTS_%ld %u /* number of slots */\n", count,
                    rng.below(100));
      count += 1;
    }
    out.put(line);
  }
  out.put("\n#endif\n");
  return 0;
}

// C and C++ source lines rich in the three characters quillet escapes.
std::string SourceLine(Rng& rng, long& depth) {
  static const char* const kTypes[] = {"int", "long", "std::string", "std::size_t", "double",
                                       "const char*", "std::vector<int>", "bool"};
  static const char* const kNames[] = {"count", "index", "buffer", "name", "value", "total",
                                       "first", "last", "width", "height", "offset", "flags"};
  const char* type = kTypes[rng.below(8)];
  const char* a = kNames[rng.below(12)];
  const char* b = kNames[rng.below(12)];
  std::string indent(static_cast<size_t>(depth) * 4, ' ');
  char line[256];
  switch (rng.below(12)) {
    case 0:
      std::snprintf(line, sizeof line, "%sif (%s && %s != nullptr) {", indent.c_str(), a, b);
      ++depth;
      break;
    case 1:
      std::snprintf(line, sizeof line, "%s%s %s = compute(&%s, %s);", indent.c_str(), type, a, b,
                    a);
      break;
    case 2:
      std::snprintf(line, sizeof line, "%sstd::cout << \"%s: \" << %s << std::endl;",
                    indent.c_str(), a, b);
      break;
    case 3:
      std::snprintf(line, sizeof line, "%s// %s keeps the %s of the panel: see the manual",
                    indent.c_str(), a, b);
      break;
    case 4:
      std::snprintf(line, sizeof line, "%sfor (auto& %s : %s) %s += %s.size();", indent.c_str(),
                    a, b, a, a);
      break;
    case 5:
      std::snprintf(line, sizeof line, "%s%s = (%s & 0x%04X) | (%s << %u);", indent.c_str(), a,
                    b, rng.below(0x10000), a, rng.below(16));
      break;
    case 6:
      std::snprintf(line, sizeof line, "%sreturn %s ? %s : %s;", indent.c_str(), a, b, a);
      break;
    case 7:
      if (depth > 1) {
        --depth;
        indent.resize(static_cast<size_t>(depth) * 4);
        std::snprintf(line, sizeof line, "%s}", indent.c_str());
      } else {
        std::snprintf(line, sizeof line, "%s%s::%s(%s);", indent.c_str(), "Panel", a, b);
      }
      break;
    case 8:
      std::snprintf(line, sizeof line, "%sauto %s = std::make_unique<%s>(%s);", indent.c_str(),
                    a, "Widget", b);
      break;
    case 9:
      std::snprintf(line, sizeof line, "%s%s.%s = %s->%s * %u;", indent.c_str(), a, b, b, a,
                    rng.below(100));
      break;
    case 10:
      std::snprintf(line, sizeof line, "%s", "");
      break;
    default:
      std::snprintf(line, sizeof line, "%s%s %s_%u = %s;", indent.c_str(), type, a,
                    rng.below(100), b);
      break;
  }
  return std::string(line) + "\n";
}

int Tree(long files, long bytes, uint64_t seed, const std::string& dir) {
  mkdir(dir.c_str(), 0755);
  Rng rng(seed);
  const long per_file = bytes / files;
  static const char* const kExt[] = {".cpp", ".c", ".h", ".cpp"};
  for (long f = 0; f < files; ++f) {
    char name[64];
    std::snprintf(name, sizeof name, "/mod%04ld%s", f, kExt[f % 4]);
    Out out(dir + name);
    std::string text =
        "#include <cstdio>\n#include <string>\n#include \"panel.h\"\n\n"
        "#define MAX_ITEMS 64\n\nnamespace app {\n\nint Panel::run(int argc, char** argv) {\n";
    long depth = 1;
    // Files vary in size around the mean, as a real tree does.
    const long target = per_file / 2 + static_cast<long>(rng.below(static_cast<uint32_t>(per_file)));
    while (static_cast<long>(text.size()) < target) text += SourceLine(rng, depth);
    while (depth-- > 0) text += std::string(static_cast<size_t>(depth) * 4, ' ') + "}\n";
    text += "\n}  // namespace app\n";
    out.put(text);
  }
  return 0;
}

int Exports(long lines, uint64_t seed, const std::string& name) {
  static const char* const kVerbs[] = {"Get", "Set", "Create", "Destroy", "Query", "Open",
                                       "Close", "Read", "Write", "Find"};
  static const char* const kNouns[] = {"Window", "Panel", "Entry", "Record", "Font", "Brush",
                                       "Profile", "Handle", "Table", "Topic"};
  Out out(name);
  Rng rng(seed);
  for (long i = 1; i <= lines; ++i) {
    const char* verb = kVerbs[rng.below(10)];
    const char* noun = kNouns[rng.below(10)];
    char line[160];
    switch (rng.below(4)) {
      case 0:
        std::snprintf(line, sizeof line, "  %s%s%ld = _%s%s%ld@%u @%ld NONAME\n", verb, noun, i,
                      verb, noun, i, 4 * rng.below(5), i);
        break;
      case 1:
        std::snprintf(line, sizeof line, "    %s%s%ld @%ld RESIDENTNAME\n", verb, noun, i, i);
        break;
      default:
        std::snprintf(line, sizeof line, "  %s%s%ld @%ld\n", verb, noun, i, i);
        break;
    }
    out.put(line);
  }
  return 0;
}


// ---- hostile inputs ----------------------------------------------------------
//
// Each kind comes as a pair, KIND.bad.* and KIND.good.*: the input that once
// made scrivel slow, and a benign input of the same size and shape. `scale`
// divides the sizes (1: full size).

void Repeat(Out& out, const std::string& line, long count) {
  for (long i = 0; i < count; ++i) out.put(line);
}

std::string Numbered(const char* format, long i) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, i);
  return buffer;
}

// The name hash of the landed build, which had no seed: names are chosen to
// fall on few home slots of its table. It is the seeded hash with seed 0.
uint64_t UnseededHash(const std::string& name) { return scrivel::HashName(name, 0); }

int Hostile(long scale, const std::string& dir) {
  mkdir(dir.c_str(), 0777);
  auto path = [&](const std::string& leaf) { return dir + "/" + leaf; };
  const std::string letters80(80, 'a');

  // 1. Lines full of "&" against plain lines.
  {
    const long lines = 50000 / scale;
    Out bad(path("amps.bad.scr")), good(path("amps.good.scr"));
    Repeat(bad, std::string(80, '&') + "\n", lines);
    Repeat(good, letters80 + "\n", lines);
  }
  // 2. A value of 2 000 "&" referenced many times, against a value of
  // 2 000 letters.
  {
    const long refs = 5000 / scale;
    Out bad(path("value.bad.scr")), good(path("value.good.scr"));
    bad.put(".nameit symbol=v text='" + std::string(2000, '&') + "'\n");
    good.put(".nameit symbol=v text='" + std::string(2000, 'a') + "'\n");
    Repeat(bad, "Value &v. here\n", refs);
    Repeat(good, "Value &v. here\n", refs);
  }
  // 3. A chain of 240 symbols, each the reference to the one before, over a
  // value of 3 000 letters; referenced at its top, against references to
  // its bottom.
  {
    const long refs = 2000 / scale;
    Out bad(path("chain.bad.scr")), good(path("chain.good.scr"));
    for (Out* out : {&bad, &good}) {
      out->put(".nameit symbol=c0 text='" + std::string(3000, 'a') + "'\n");
      for (long i = 1; i <= 240; ++i) {
        out->put(Numbered(".nameit symbol=c%ld text='", i) + Numbered("&c%ld.'\n", i - 1));
      }
    }
    Repeat(bad, "Top &c240. end\n", refs);
    Repeat(good, "Top &c0.   end\n", refs);
  }
  // 4. A -D value of 60 000 "&" against one of 60 000 letters (the values
  // go on the command line; run.sh reads them from these files).
  {
    const long refs = 200 / scale;
    Out bad(path("dvalue.bad.txt")), good(path("dvalue.good.txt")), doc(path("dvalue.scr"));
    bad.put(std::string(60000, '&'));
    good.put(std::string(60000, 'a'));
    Repeat(doc, "Long &D. value\n", refs);
  }
  // 5. Lines of references nested fifteen deep to undefined names, against
  // plain lines of the same length.
  {
    const long lines = 15000 / scale;
    Out bad(path("undef.bad.scr")), good(path("undef.good.scr"));
    for (long i = 0; i < lines; ++i) {
      const std::string name = Numbered("X%06ld", i);
      const std::string line = std::string(15, '&') + name + std::string(15, '.') + "\n";
      bad.put(line);
      good.put(std::string(line.size() - 1, 'a') + "\n");
    }
  }
  // 6. A reference nested deeper than the resolution depth limit, against
  // plain lines of the same length.
  {
    const long lines = 3000 / scale;
    Out bad(path("deep.bad.scr")), good(path("deep.good.scr"));
    for (long i = 0; i < lines; ++i) {
      const std::string line = std::string(300, '&') + Numbered("Z%06ld", i) + std::string(300, '.') + "\n";
      bad.put(line);
      good.put(std::string(line.size() - 1, 'a') + "\n");
    }
  }
  // 7. 50 000 macros renamed with ".aa", against the same definitions and
  // as many other directive lines of the same length (".dm off" outside a
  // definition, which is accepted and does nothing).
  {
    const long macros = 50000 / scale;
    Out bad(path("rename.bad.scr")), good(path("rename.good.scr"));
    for (Out* out : {&bad, &good}) {
      for (long i = 0; i < macros; ++i) {
        out->put(Numbered(".dm m%06ld on\n", i) + "x\n.dm off\n");
      }
    }
    for (long i = 0; i < macros; ++i) {
      bad.put(Numbered(".aa r%06ld ", i) + Numbered("m%06ld\n", i));
      good.put(Numbered(".dm off r%06ld ", i) + Numbered("m%02ld\n", i % 100));
    }
  }
  // 8. A macro reference with 1 000 attributes, against the same expansion
  // with the attribute text written after it instead.
  {
    const long refs = 300 / scale;
    Out bad(path("attrs.bad.scr")), good(path("attrs.good.scr"));
    std::string body;
    for (int i = 0; i < 40; ++i) body += Numbered("[&a%ld.] [&*1.] [&none.] [&a999.]\n", i * 25);
    std::string attributes;
    for (long i = 0; i < 1000; ++i) attributes += Numbered(" a%ld=", i) + Numbered("v%ld", i);
    for (Out* out : {&bad, &good}) out->put(".dm m on\n" + body + ".dm off\n");
    // The attribute text is 13 000 bytes: lines are read in pieces of at
    // most 2 046 bytes, so it is given in a macro body line instead.
    bad.put(".dm call on\n:m" + attributes + ".\n.dm off\n");
    good.put(".dm call on\n:m." + attributes + "\n.dm off\n");
    Repeat(bad, ":call.\n", refs);
    Repeat(good, ":call.\n", refs);
  }
  // 9. ":" tags without a closing period with a macro that shares their
  // first letter, against the same tags with no macro defined.
  {
    const long lines = 20000 / scale;
    Out bad(path("colon.bad.scr")), good(path("colon.good.scr"));
    bad.put(".dm cz on\nC\n.dm off\n");
    good.put(".nameit symbol=cz text='C'\n");  // the same number of lines
    std::string line;
    for (int i = 0; i < 40; ++i) line += ":c ";
    line += "end\n";
    Repeat(bad, line, lines);
    Repeat(good, line, lines);
  }
  // 10. 20 000 names chosen to fall on few home slots of the unseeded name
  // hash, against ordinary names of the same length, each defined and
  // referenced once.
  {
    const long names = 20000 / scale;
    Out bad(path("collide.bad.scr")), good(path("collide.good.scr"));
    // The table of 20 000 names has 65 536 slots: names whose hashes agree
    // in the low 14 bits share four home slots.
    constexpr uint64_t kMask = (1u << 14) - 1;
    const uint64_t target = UnseededHash("n0000000") & kMask;
    std::string badNames;
    long found = 0;
    for (uint64_t i = 0; found < names; ++i) {
      const std::string name = Numbered("k%07lx", static_cast<long>(i));
      if ((UnseededHash(name) & kMask) != target) continue;
      bad.put(".nameit symbol=" + name + " text='" + name + "'\n");
      badNames += "&" + name + ". ";
      if (++found % 10 == 0) badNames += "\n";
    }
    std::string goodNames;
    for (long i = 0; i < names; ++i) {
      const std::string name = Numbered("n%07ld", i);
      good.put(".nameit symbol=" + name + " text='" + name + "'\n");
      goodNames += "&" + name + ". ";
      if ((i + 1) % 10 == 0) goodNames += "\n";
    }
    bad.put(badNames + "\n");
    good.put(goodNames + "\n");
  }
  // 11. The exponential imbed tree: 41 files each imbedding the next twice.
  {
    for (int i = 0; i <= 40; ++i) {
      Out file(path(Numbered("tree%02ld.scr", i)));
      file.put(Numbered("Level %ld\n", i));
      if (i < 40) {
        file.put(Numbered(".im tree%02ld.scr\n", i + 1));
        file.put(Numbered(".im tree%02ld.scr\n", i + 1));
      }
    }
  }
  // 12. One small file imbedded one million times, against its lines
  // written out in place.
  {
    const long imbeds = 1000000 / scale;
    Out small(path("small.scr")), bad(path("imbeds.bad.scr")), good(path("imbeds.good.scr"));
    small.put("A small file &s.\n");
    bad.put(".nameit symbol=s text='S'\n");
    good.put(".nameit symbol=s text='S'\n");
    Repeat(bad, ".im small.scr\n", imbeds);
    Repeat(good, "A small file &s.\n", imbeds);
  }
  // 13. Warnings that values multiply (under -W): v holds 1 000 "&" without
  // a period, w 200 references to v, and a line 40 references to w, against
  // v holding letters and w one reference to it (the same sizes).
  {
    Out bad(path("warnings.bad.scr")), good(path("warnings.good.scr"));
    std::string amps, letters;
    for (int i = 0; i < 1000; ++i) amps += "& ", letters += "a ";
    std::string refs;
    for (int i = 0; i < 200; ++i) refs += "&v. ";
    std::string line;
    for (int i = 0; i < 40; ++i) line += "&w.";
    bad.put(".nameit symbol=v text='" + amps + "'\n.nameit symbol=w text='" + refs + "'\n" + line + "\n");
    good.put(".nameit symbol=v text='" + letters + "'\n.nameit symbol=w text='&v." +
             std::string(refs.size() - 3, ' ') + "'\n" + line + "\n");
  }
  // 14. Lines of references nested sixteen deep to undefined names (under
  // -W, a warning for each of the 65 535 resolutions the rule makes),
  // against plain lines of the same length.
  {
    const long lines = 1000 / scale;
    Out bad(path("nested.bad.scr")), good(path("nested.good.scr"));
    std::string line;
    for (int i = 0; i < 16; ++i) line += "&x";
    line += std::string(16, '.') + "\n";
    Repeat(bad, line, lines);
    Repeat(good, std::string(line.size() - 1, 'a') + "\n", lines);
  }
  // 15. A value of 400 KB built from a short one, referenced on 1 000
  // lines, against the short one referenced as often.
  {
    const long refs = 1000 / scale;
    Out bad(path("bigvalue.bad.scr")), good(path("bigvalue.good.scr"));
    std::string d;
    for (int i = 0; i < 200; ++i) d += "&a.";
    for (Out* out : {&bad, &good}) out->put(".nameit symbol=a text='" + std::string(2000, 'x') + "'\n");
    bad.put(".nameit symbol=d text='" + d + "'\n");
    good.put(".nameit symbol=d text='&a." + std::string(d.size() - 3, ' ') + "'\n");
    Repeat(bad, "&d.\n", refs);
    Repeat(good, "&d.\n", refs);
  }
  // 16. Two levels of macros: m0 writes 100 lines of 100 bytes and m1 calls
  // it 100 times; 100 references to m1, against an m1 that calls m0 once.
  {
    const long refs = 100 / scale;
    Out bad(path("twolevel.bad.scr")), good(path("twolevel.good.scr"));
    std::string m0 = ".dm m0 on\n";
    for (int i = 0; i < 100; ++i) m0 += std::string(97, 'y') + Numbered("%03ld\n", i);
    m0 += ".dm off\n";
    for (Out* out : {&bad, &good}) out->put(m0 + ".dm m1 on\n");
    Repeat(bad, ":m0.\n", 100);
    good.put(":m0.\n");
    Repeat(good, "m0.\n", 99);
    for (Out* out : {&bad, &good}) {
      out->put(".dm off\n");
      Repeat(*out, ":m1.\n", refs);
    }
  }
  // 17. A file of 1 000 macro definitions (65 KB) imbedded 5 000 times: every
  // definition is kept, as renames require. Against as many imbeds of a
  // file of as many symbol definitions of the same size, which replace
  // each other.
  {
    const long imbeds = 5000 / scale;
    Out defs(path("macrodefs.scr")), symbols(path("symboldefs.scr"));
    for (long i = 0; i < 1000; ++i) {
      defs.put(Numbered(".dm d%04ld on\n", i) + std::string(49, 'y') + "\n.dm off\n");
      symbols.put(Numbered(".nameit symbol=d%04ld text='", i) + std::string(44, 'y') + "'\n");
    }
    Out bad(path("macromem.bad.scr")), good(path("macromem.good.scr"));
    Repeat(bad, ".im macrodefs.scr\n", imbeds);
    Repeat(good, ".im symboldefs.scr\n", imbeds);
  }
  // 18. One missing name imbedded on 95 000 lines, searched for over ten
  // folders, against as many lines of plain text.
  {
    const long lines = 95000 / scale;
    for (int i = 0; i < 10; ++i) mkdir(path(Numbered("inc%ld", i)).c_str(), 0777);
    Out bad(path("missing.bad.scr")), good(path("missing.good.scr"));
    Repeat(bad, ".im missing.scr\n", lines);
    Repeat(good, "a missing name\n", lines);
  }
  return 0;
}

long Number(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value <= 0) {
    std::fprintf(stderr, "bench_gen: not a positive number: %s\n", text);
    std::exit(2);
  }
  return value;
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_gen doc LINES SYMBOLS SEED PREFIX\n"
               "       bench_gen header DEFINES SEED FILE\n"
               "       bench_gen tree FILES BYTES SEED DIR\n"
               "       bench_gen exports LINES SEED FILE\n"
               "       bench_gen hostile SCALE DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string what = argv[1];
  if (what == "doc" && argc == 6) {
    return Doc(Number(argv[2]), static_cast<uint32_t>(Number(argv[3])),
               static_cast<uint64_t>(Number(argv[4])), argv[5]);
  }
  if (what == "header" && argc == 5) {
    return Header(Number(argv[2]), static_cast<uint64_t>(Number(argv[3])), argv[4]);
  }
  if (what == "tree" && argc == 6) {
    return Tree(Number(argv[2]), Number(argv[3]), static_cast<uint64_t>(Number(argv[4])),
                argv[5]);
  }
  if (what == "exports" && argc == 5) {
    return Exports(Number(argv[2]), static_cast<uint64_t>(Number(argv[3])), argv[4]);
  }
  if (what == "hostile" && argc == 4) {
    return Hostile(Number(argv[2]), argv[3]);
  }
  return Usage();
}
