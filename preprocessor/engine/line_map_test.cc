// The line map against the documents it describes. Every source line of a
// random document begins with a token naming its file and its line, so
// the line that made an output line can be read off the output itself,
// without the engine: the map must name that line. The line numbers the
// generator counts are checked against the run's own messages.
#include "engine/line_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/scratch_dir.h"
#include "driver/scrivel.h"
#include "engine/state.h"

namespace scrivel {
namespace {

// A line is read in pieces of at most this many bytes, line end included;
// the messages count each piece as a line.
constexpr size_t kPiece = 2046;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// One output line as the map describes it, read with a parser of its own.
struct Place {
  std::string file;
  long line = 0;
  std::string macro;  // empty: no macro made it
  std::string bodyFile;
  long bodyLine = 0;
};

std::string Unescape(const std::string& field) {
  if (field == "\\000") return "";
  std::string name;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      name += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      name += field[i];
    }
  }
  return name;
}

// The places of output lines 1..N, or a failure.
std::vector<Place> ReadMap(const std::string& text, std::string& output) {
  std::vector<Place> places;
  for (const std::string& line : Lines(text)) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    if (f.empty() || f[0][0] == '#') continue;
    if (f[0] == "output") {
      EXPECT_EQ(f.size(), 2u) << line;
      if (f.size() == 2) output = Unescape(f[1]);
      continue;
    }
    EXPECT_TRUE(f.size() == 4 || f.size() == 7) << line;
    if (f.size() != 4 && f.size() != 7) continue;
    const long first = std::stol(f[0]), last = std::stol(f[1]);
    EXPECT_EQ(first, static_cast<long>(places.size()) + 1) << "entries leave a gap or overlap: " << line;
    for (long n = first; n <= last; ++n) {
      Place p;
      p.file = Unescape(f[2]);
      p.line = std::stol(f[3]) + (f.size() == 4 ? n - first : 0);
      if (f.size() == 7) {
        p.macro = Unescape(f[4]);
        p.bodyFile = Unescape(f[5]);
        p.bodyLine = std::stol(f[6]) + (n - first);
      }
      places.push_back(p);
    }
  }
  return places;
}

// A source file being generated: lines are added whole, and each line's
// token carries the number the messages will give it.
struct SourceFile {
  int id;
  std::string leaf;
  std::string text;
  long lines = 0;

  long Next() const { return lines + 1; }
  std::string Token() const { return "{" + std::to_string(id) + "_" + std::to_string(Next()) + "}"; }
  void Add(const std::string& line) {
    text += line;
    lines += static_cast<long>(std::max<size_t>(1, (line.size() + kPiece - 1) / kPiece));
  }
};

struct Document {
  std::vector<SourceFile> files;  // 0: main, 1: the macros, 2...: imbedded
  std::set<std::pair<int, long>> bodyLines;
  std::map<std::pair<int, long>, std::string> macroOf;  // body line -> macro name as stored
};

// An undefined symbol that names its line, for a warning under -W.
std::string Undefined(const SourceFile& f) {
  return "&u" + std::to_string(f.id) + "x" + std::to_string(f.Next()) + ".";
}

Document Generate(std::mt19937& rnd) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
  Document doc;
  const int subs = pick(2, 6);
  for (int i = 0; i < 2 + subs; ++i) {
    SourceFile f;
    f.id = i;
    f.leaf = i == 0 ? "main.scr" : i == 1 ? "macros.scr" : "sub" + std::to_string(i) + ".scr";
    doc.files.push_back(f);
  }

  // Macros, each body line a token of its own; a body may call an earlier
  // macro, so expansions nest several deep without recursion.
  SourceFile& macros = doc.files[1];
  macros.Add(macros.Token() + " " + Undefined(macros) + " macros\n");
  const int macroCount = pick(2, 6);
  for (int m = 0; m < macroCount; ++m) {
    const std::string name = "m" + std::to_string(m);
    macros.Add(".dm " + name + " on\n");
    const int body = pick(1, 4);
    bool nested = false;
    for (int b = 0; b < body; ++b) {
      // A ".gs attval" line writes nothing; as the last line it would
      // leave the line end to the line before, and what follows the
      // reference would begin a line of no token.
      if (b + 1 < body && pick(0, 5) == 0) {
        macros.Add(".gs attval x\n");
        continue;
      }
      doc.bodyLines.insert({1, macros.Next()});
      doc.macroOf[{1, macros.Next()}] = "M" + std::to_string(m);
      if (m > 0 && !nested && pick(0, 2) == 0) {
        nested = true;
        macros.Add(macros.Token() + " calls :m" + std::to_string(pick(0, m - 1)) + " q. after\n");
      } else {
        macros.Add(macros.Token() + " body" + std::to_string(m) + " &*1. end\n");
      }
    }
    macros.Add(".dm off\n");
  }
  macros.Add(macros.Token() + " after the macros\n");

  // Which file imbeds which: mostly chains, so imbeds go several deep.
  std::map<int, std::vector<int>> children;
  for (int i = 2; i < 2 + subs; ++i) {
    const int parent = (i > 2 && pick(0, 4) < 3) ? i - 1 : (pick(0, 1) || i == 2 ? 0 : pick(2, i - 1));
    children[parent].push_back(i);
  }

  std::vector<int> order = {0};
  for (int i = 2; i < 2 + subs; ++i) order.push_back(i);
  for (int id : order) {
    SourceFile& f = doc.files[static_cast<size_t>(id)];
    f.Add(f.Token() + " " + Undefined(f) + " first\n");
    if (id == 0) {
      f.Add(".nameit symbol=s1 text='S1'\n");
      f.Add(".nameit symbol=ON1 text='1'\n");
      f.Add(".imd defs.h\n");
      f.Add(".im macros.scr\n");
    }
    std::vector<int> pending = children[id];
    const int count = pick(4, 24);
    for (int n = 0; n < count || !pending.empty(); ++n) {
      const int kind = n >= count ? 0 : pick(0, 11);
      switch (kind) {
        case 0:
          if (!pending.empty()) {
            f.Add(".im " + doc.files[static_cast<size_t>(pending.front())].leaf + "\n");
            pending.erase(pending.begin());
          }
          break;
        case 1:
          f.Add(f.Token() + " plain words\n");
          break;
        case 2:
          f.Add(f.Token() + " a &s1. b\n");
          break;
        case 3:
          f.Add(f.Token() + " " + Undefined(f) + " undefined\n");
          break;
        case 4:
          f.Add(f.Token() + " call :m" + std::to_string(pick(0, macroCount - 1)) + " arg" +
                std::to_string(n) + ". tail\n");
          break;
        case 5:
          f.Add(f.Token() + " ends with :m" + std::to_string(pick(0, macroCount - 1)) + " z.\n");
          break;
        case 6: {
          // A conditional section: the deleted lines write nothing.
          const std::string section = "c" + std::to_string(n);
          f.Add(".config " + section + " on\n");
          f.Add(".when 'ON1' DELETE\n");
          for (int k = pick(1, 3); k > 0; --k) f.Add(f.Token() + " dropped\n");
          f.Add(".when 'ON1' INSERT\n");
          for (int k = pick(0, 3); k > 0; --k) f.Add(f.Token() + " kept\n");
          f.Add(".config " + section + " off\n");
          break;
        }
        case 7: {
          // Longer than a read piece: one output line, several line numbers.
          const size_t length = static_cast<size_t>(pick(2000, 5000));
          f.Add(f.Token() + " " + Undefined(f) + " " + std::string(length, 'w') + "\n");
          break;
        }
        case 8:
          f.Add(".imd defs.h\n");
          f.Add(f.Token() + " value &DX. here\n");
          break;
        case 9:
          f.Add(f.Token() + " " + ":m" + std::to_string(pick(0, macroCount - 1)) + " a." +
                ":m" + std::to_string(pick(0, macroCount - 1)) + " b. two\n");
          break;
        default:
          f.Add(f.Token() + " text\n");
          break;
      }
    }
    // An imbedded file may end without a line end: its last line goes on
    // with the imbedding file's next one.
    if (id >= 2 && pick(0, 2) == 0) f.Add(f.Token() + " no line end");
  }
  return doc;
}

struct RunResult {
  int code = -1;
  std::string output;
  std::string map;
  std::string messages;
};

RunResult RunScrivelOn(const ScratchDir& dir, const std::vector<std::string>& extra) {
  char* text = nullptr;
  size_t length = 0;
  FILE* messages = open_memstream(&text, &length);
  Engine run;
  run.diag.msgout = messages;
  std::vector<std::string> args = {"scrivel", "main.scr", "out.vel", "-W", "-L", "out.map"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  RunResult r;
  r.code = RunScrivel(run, static_cast<int>(argv.size()), argv.data());
  fclose(messages);
  r.messages.assign(text, length);
  free(text);
  r.output = ReadFile(dir.path() + "/out.vel");
  r.map = ReadFile(dir.path() + "/out.map");
  return r;
}

void CheckDocument(const Document& doc, const RunResult& r, const std::string& label) {
  SCOPED_TRACE(label);
  ASSERT_EQ(r.code, 0) << r.messages;

  // The names the messages give each file, from the undefined symbols:
  // the token's line number must be the one the message gives.
  std::map<int, std::string> nameOf;
  std::map<std::pair<int, long>, std::pair<std::string, long>> warned;
  const std::regex warning(R"(<(.*):\s*(\d+)>  Symbol =>u(\d+)x(\d+)<= not defined)");
  for (const std::string& m : Lines(r.messages)) {
    std::smatch w;
    if (!std::regex_search(m, w, warning)) continue;
    const int id = std::stoi(w[3]);
    const long line = std::stol(w[4]);
    EXPECT_EQ(std::stol(w[2]), line) << "the generator counts lines unlike the messages: " << m;
    nameOf[id] = w[1];
    warned[{id, line}] = {w[1], std::stol(w[2])};
  }
  for (const SourceFile& f : doc.files) ASSERT_TRUE(nameOf.count(f.id)) << "no message names " << f.leaf;

  std::string output;
  const std::vector<Place> places = ReadMap(r.map, output);
  EXPECT_EQ(output, "out.vel");
  const std::vector<std::string> lines = Lines(r.output);
  ASSERT_EQ(places.size(), lines.size()) << "the map does not cover every output line";

  const std::regex token(R"(\{(\d+)_(\d+)\})");
  std::pair<int, long> lastSource{-1, 0};
  size_t agreed = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const Place& p = places[k];
    const std::string& text = lines[k];
    std::smatch t;
    ASSERT_TRUE(std::regex_search(text, t, token) && t.position(0) == 0)
        << "output line " << k + 1 << " does not begin with a token: " << text.substr(0, 80);
    const std::pair<int, long> first{std::stoi(t[1]), std::stol(t[2])};
    const std::string where = "output line " + std::to_string(k + 1) + ": " + text.substr(0, 80);
    if (p.macro.empty()) {
      EXPECT_FALSE(doc.bodyLines.count(first)) << where << " is a macro's, the map names no macro";
      EXPECT_EQ(p.file, nameOf[first.first]) << where;
      EXPECT_EQ(p.line, first.second) << where;
    } else {
      ASSERT_TRUE(doc.bodyLines.count(first)) << where << " is no body line, the map names " << p.macro;
      EXPECT_EQ(p.macro, doc.macroOf.at(first)) << where;
      EXPECT_EQ(p.bodyFile, nameOf[first.first]) << where;
      EXPECT_EQ(p.bodyLine, first.second) << where;
      // The reference that began the expansion: the last source line that
      // wrote anything before this output line.
      EXPECT_EQ(p.file, nameOf[lastSource.first]) << where;
      EXPECT_EQ(p.line, lastSource.second) << where;
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it) {
      const std::pair<int, long> seen{std::stoi((*it)[1]), std::stol((*it)[2])};
      if (!doc.bodyLines.count(seen)) lastSource = seen;
    }
    // Where the run warned about the line that began this output line,
    // the map names what the message names.
    if (auto said = warned.find(first); said != warned.end()) {
      ++agreed;
      EXPECT_EQ(p.file, said->second.first) << where;
      EXPECT_EQ(p.line, said->second.second) << where;
    }
  }
  // Each file's first line is such a line, unless a file without a line
  // end ran into it.
  EXPECT_GE(agreed, 1u);
}

TEST(LineMap, NamesTheSourceLineOfEveryOutputLineOfRandomDocuments) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    ScratchDir dir;
    std::mt19937 rnd(seed);
    const Document doc = Generate(rnd);
    for (const SourceFile& f : doc.files) dir.Write(f.leaf, f.text);
    dir.Write("defs.h", "#define DX 42\n#define DY (DX+1)\n");
    CheckDocument(doc, RunScrivelOn(dir, {}), "seed " + std::to_string(seed));
    if (HasFatalFailure() || HasFailure()) return;
  }
}

// Output lines from consecutive source lines take one entry, in every
// spelling of the option; names with blanks and backslashes survive the
// map's fields.
TEST(LineMap, OneEntryPerRunInEveryOptionForm) {
  ScratchDir dir;
  dir.Write("odd name.scr", "one\ntwo\n.im part.scr\nthree\n");
  dir.Write("part.scr", "p1\np2\n");
  const std::vector<std::vector<std::string>> forms = {
      {"--line-map=the map"}, {"--line-map", "the map"}, {"-L", "the map"}, {"-Lthe map"}};
  for (const std::vector<std::string>& form : forms) {
    SCOPED_TRACE(form[0]);
    unlink((dir.path() + "/the map").c_str());
    Engine run;
    run.diag.msgout = fopen("/dev/null", "w");
    std::vector<const char*> argv = {"scrivel", "odd name.scr", "out\\put.vel"};
    for (const std::string& a : form) argv.push_back(a.c_str());
    EXPECT_EQ(RunScrivel(run, static_cast<int>(argv.size()), argv.data()), 0);
    fclose(run.diag.msgout);
    EXPECT_EQ(ReadFile(dir.path() + "/out\\put.vel"), "one\ntwo\np1\np2\nthree\n");
    EXPECT_EQ(ReadFile(dir.path() + "/the map"),
              "# scrivel line map\n"
              "output out\\134put.vel\n"
              "1 2 odd\\040name.scr 1\n"
              "3 4 part.scr 1\n"
              "5 5 odd\\040name.scr 4\n");
  }
}

TEST(LineMap, EscapedNamesComeBackAsTheyWere) {
  const std::string names[] = {"plain.scr", "a b", "tab\there", "back\\slash", "\x82\xa0\x83\x5c.scr",
                               "", std::string("nul\0byte", 8), "\x7f\x01 \n"};
  for (const std::string& name : names) {
    const std::string escaped = EscapeMapName(name);
    EXPECT_EQ(escaped.find_first_of(" \t\n"), std::string::npos) << escaped;
    EXPECT_FALSE(escaped.empty());
    std::string back;
    EXPECT_TRUE(UnescapeMapName(escaped, back)) << escaped;
    EXPECT_EQ(back, name) << escaped;
    EXPECT_EQ(Unescape(escaped), name) << escaped;
  }
  std::string ignored;
  for (const char* broken : {"a\\", "a\\12", "a\\9aa", "\\400"}) {
    EXPECT_FALSE(UnescapeMapName(broken, ignored)) << broken;
  }
}


// ---- The end-to-end cases' documents and the example project ------------

namespace marked {

namespace fs = std::filesystem;

// Files that hold source lines: every line of them that does not begin
// with "." (a directive, or a line that looks like one) gets a token in
// front, which the run copies through to the output.
bool IsSource(const fs::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".scr" || ext == ".vm" || ext == ".vmk" || ext == ".vel" || ext == ".txt";
}

struct Marks {
  std::vector<std::string> files;                    // canonical paths, by token number
  std::set<std::pair<std::string, long>> withToken;  // lines that begin with one
};

// Marks every source file under `dir`; a token names the file by its
// number and the line as the messages count it.
void MarkTree(const fs::path& dir, Marks& marks) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && !entry.is_symlink() && IsSource(entry.path())) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  for (const fs::path& path : found) {
    const std::string id = std::to_string(marks.files.size());
    const std::string name = fs::canonical(path).string();
    marks.files.push_back(name);
    const std::string text = ReadFile(path.string());
    std::string out;
    long line = 0;
    size_t from = 0;
    while (from < text.size()) {
      size_t end = text.find('\n', from);
      end = end == std::string::npos ? text.size() : end + 1;
      std::string piece = text.substr(from, end - from);
      if (piece[0] != '.') {
        piece = "{" + id + "_" + std::to_string(line + 1) + "}" + piece;
        marks.withToken.insert({name, line + 1});
      }
      line += static_cast<long>(std::max<size_t>(1, (piece.size() + kPiece - 1) / kPiece));
      out += piece;
      from = end;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
  }
}

// Runs scrivel in the current directory on `input` with `options` and a
// line map, and holds the map against the tokens in the output: an output
// line that begins with a token is named as that token's line (or body
// line), and a macro's line names a reference whose line, if it has a
// token, wrote it before. Gives the number of lines checked; runs that do
// not complete write no map and are passed over.
size_t RunAndCheck(const Marks& marks, const std::string& input, const std::vector<std::string>& options,
                   const std::string& label) {
  SCOPED_TRACE(label);
  Engine run;
  run.diag.msgout = fopen("/dev/null", "w");
  std::vector<const char*> argv = {"scrivel", input.c_str(), "lm-out.vel"};
  for (const std::string& o : options) argv.push_back(o.c_str());
  argv.push_back("-L");
  argv.push_back("lm-out.map");
  const int code = RunScrivel(run, static_cast<int>(argv.size()), argv.data());
  fclose(run.diag.msgout);
  if (code != 0) return 0;
  std::string output;
  const std::vector<Place> places = ReadMap(ReadFile("lm-out.map"), output);
  const std::vector<std::string> lines = Lines(ReadFile("lm-out.vel"));
  unlink("lm-out.map");
  unlink("lm-out.vel");
  EXPECT_EQ(places.size(), lines.size()) << "the map does not cover every output line";
  if (places.size() != lines.size()) return 0;

  auto canonical = [](const std::string& name) {
    std::error_code error;
    const fs::path path = fs::canonical(name, error);
    return error ? "(" + name + ")" : path.string();
  };
  const std::regex token(R"(\{(\d+)_(\d+)\})");
  std::set<std::pair<std::string, long>> seen;  // lines whose token is out
  size_t checked = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const Place& p = places[k];
    std::smatch t;
    if (std::regex_search(lines[k], t, token) && t.position(0) == 0) {
      ++checked;
      const std::string file = marks.files.at(std::stoul(t[1]));
      const long line = std::stol(t[2]);
      const std::string where = "output line " + std::to_string(k + 1) + ": " + lines[k].substr(0, 60);
      if (p.macro.empty()) {
        EXPECT_EQ(canonical(p.file), file) << where;
        EXPECT_EQ(p.line, line) << where;
      } else {
        EXPECT_EQ(canonical(p.bodyFile), file) << where;
        EXPECT_EQ(p.bodyLine, line) << where;
        const std::pair<std::string, long> calling{canonical(p.file), p.line};
        EXPECT_TRUE(!marks.withToken.count(calling) || seen.count(calling))
            << where << ": the reference's line " << p.file << ":" << p.line << " wrote nothing before";
      }
    }
    for (auto it = std::sregex_iterator(lines[k].begin(), lines[k].end(), token); it != std::sregex_iterator();
         ++it) {
      seen.insert({marks.files.at(std::stoul((*it)[1])), std::stol((*it)[2])});
    }
  }
  return checked;
}

// The runs of an end-to-end case's command: "scrivel INPUT OUTPUT
// OPTIONS" where INPUT is a file of the case, with the options that shape
// the document (not those that name files it writes).
std::vector<std::pair<std::string, std::vector<std::string>>> CaseRuns(const std::string& cmd) {
  std::vector<std::pair<std::string, std::vector<std::string>>> runs;
  const std::regex call(R"((?:^|[;|&(]\s*|=\S+\s+)scrivel\s+([^;|&<>]*))");
  for (const std::string& line : Lines(cmd)) {
    if (line.empty() || line[0] == '#') continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), call); it != std::sregex_iterator(); ++it) {
      std::istringstream words((*it)[1].str());
      std::vector<std::string> w;
      for (std::string word; words >> word;) {
        if (word.find_first_of("\"'$`\\") != std::string::npos) break;  // shell text: stop here
        w.push_back(word);
      }
      if (w.size() < 2 || w[0][0] == '/' || !fs::is_regular_file(w[0])) continue;
      std::vector<std::string> options;
      for (size_t i = 2; i < w.size(); ++i) {
        const std::string& o = w[i];
        const bool operand = o == "-D" || o == "-d" || o == "/D" || o == "/d" || o == "-I";
        const bool drop = o == "-MF" || o == "-MT" || o == "-L";
        if (drop) {
          ++i;
          continue;
        }
        if (o == "-MP" || o == "-V" || o == "-v") continue;
        options.push_back(o);
        if (operand && i + 1 < w.size()) options.push_back(w[++i]);
      }
      runs.push_back({w[0], options});
    }
  }
  return runs;
}

}  // namespace marked

TEST(LineMap, NamesTheMarkedLinesOfTheEndToEndDocuments) {
  namespace fs = std::filesystem;
  const fs::path cases = fs::path(VELMARK_SOURCE_DIR) / "tests" / "e2e" / "scrivel";
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(cases)) {
    if (fs::is_directory(entry.path() / "in") && fs::exists(entry.path() / "cmd")) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  size_t runs = 0, checked = 0;
  for (const fs::path& folder : folders) {
    const std::string cmd = ReadFile((folder / "cmd").string());
    ScratchDir dir;
    fs::copy(folder / "in", dir.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const auto calls = marked::CaseRuns(cmd);
    if (calls.empty()) continue;
    marked::Marks marks;
    marked::MarkTree(dir.path(), marks);
    for (const auto& [input, options] : calls) {
      const size_t lines = marked::RunAndCheck(marks, input, options, folder.filename().string() + ": " + input);
      runs += lines > 0;
      checked += lines;
    }
  }
  // Most cases' documents complete and write lines that begin with a token.
  EXPECT_GT(runs, folders.size() / 2);
  EXPECT_GT(checked, 200u);
}

TEST(LineMap, NamesTheMarkedLinesOfTheExampleProject) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  const fs::path examples = fs::path(VELMARK_SOURCE_DIR) / "examples";
  for (const char* part : {"src", "include", "art", "code"}) {
    fs::copy(examples / part, fs::path(dir.path()) / part, fs::copy_options::recursive);
  }
  // The listing as the project's quillet rule makes it: the three reserved
  // characters escaped.
  std::string listing;
  for (const char c : ReadFile((examples / "code" / "hello.c").string())) {
    listing += c == '&' ? "&amp." : c == ':' ? "&colon." : c == '#' ? "&numsign." : std::string(1, c);
  }
  dir.Write("out/listings/hello.c.vmk", listing);
  marked::Marks marks;
  marked::MarkTree(dir.path(), marks);
  const std::vector<std::string> flags = {"-E", "-I", "src", "-I", "include", "-I", "art", "-I", "out/listings"};
  std::vector<std::string> pro = flags;
  pro.insert(pro.end(), {"-D", "PRO"});
  for (const auto& [edition, options] : {std::pair{"standard", flags}, std::pair{"pro", pro}}) {
    const size_t checked = marked::RunAndCheck(marks, "src/manual.scr", options, edition);
    EXPECT_GT(checked, 20u) << edition;
  }
}

}  // namespace
}  // namespace scrivel
