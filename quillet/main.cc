// quillet: writes every C/C++ source file that matches a pattern as an
// escaped ".vmk" include file into a target directory.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/oapp.h"
#include "foundation/ofcl.h"
#include "foundation/ostring.h"
#include "foundation/output_file.h"
#include "quillet/convert.h"
#include "velmark_version.h"

namespace {

// Exit codes.
const int kComplete = 0;
const int kUsage = 1;
const int kNoWorkingSet = 2;
const int kFilesFailed = 3;  // a file was not converted, or the pattern not searched

void say(const char* text) { std::fputs(text, stdout); }

void sayName(const char* message, const OString& name) {
  say(message);
  say(name.text());
  say("\n");
}

// The message about a file, then the system's reason on standard error.
void sayWhy(const char* message, const OString& name, int error) {
  sayName(message, name);
  foundation::reportReason("quillet", name.text(), error);
}

int run(OVioApp& app) {
  OFcl collection;
  say("quillet - C/C++ source to Velmark include file converter\n"
      "Version " VELMARK_VERSION " of the Velmark help tools.\n"
      "Escapes & : # so that scrivel can imbed the source verbatim.\n"
      "\n");
  // --version alone is answered by the banner, --help alone by the usage.
  const char* only = app.arguments.count() == 1 ? app.arguments.elementAt(1)->text() : "";
  if (std::strcmp(only, "--version") == 0) return kComplete;
  const bool help = std::strcmp(only, "--help") == 0;
  // The last argument is the target directory, every one before it a
  // pattern, as cp takes them: a pattern the shell expanded comes as many
  // names. An empty target directory would put the include files into the
  // root directory.
  const int count = app.arguments.count();
  if (help || count < 2 || app.arguments.elementAt(count)->length() == 0) {
    say("Usage: quillet Sourcefile(s)... vmk-directory\n"
        "   eg: quillet 'src/*.c' vmk\n");
    return help ? kComplete : kUsage;
  }
  char* buffer = static_cast<char*>(std::malloc(quillet::kBufferSize));
  if (buffer == nullptr) {
    say("Cannot allocate memory for working set.\n");
    return kNoWorkingSet;
  }
  const OString targetDirectory(app.arguments.elementAt(count));
  int code = kComplete;
  for (int i = 1; i < count; ++i) {
    const OString pattern(app.arguments.elementAt(i));
    const int before = collection.files.count();
    collection.expand(pattern.text(), 0, 0);
    if (collection.searchError != 0) {
      // Not "nothing matched": nothing could be searched.
      say("Cannot search for source files: ");
      say(pattern.text());
      say(": ");
      say(std::strerror(collection.searchError));
      say("\n");
      code = kFilesFailed;
    } else if (collection.files.count() == before) {
      // A typo would otherwise show only later, as an imbed not found.
      sayName(quillet::namesDirectory(pattern.text()) ? "Source is a directory: "
                                                      : "No source file matches: ",
              pattern);
      code = kFilesFailed;
    }
  }
  for (OString* name = collection.files.first(); name != nullptr;
       name = collection.files.next()) {
    const OString includeName =
        quillet::includeFileName(targetDirectory.text(), name->text());
    say(".");
    int error = 0;
    const quillet::ConvertResult result =
        quillet::convertFile(name->text(), includeName.text(), buffer, &error);
    if (result != quillet::ConvertResult::done) code = kFilesFailed;
    switch (result) {
      case quillet::ConvertResult::done:
        break;
      case quillet::ConvertResult::sourceNotOpened:
        sayWhy("Cannot open source file: ", *name, error);
        break;
      case quillet::ConvertResult::targetNotOpened:
        sayWhy("Cannot open target file: ", includeName, error);
        break;
      case quillet::ConvertResult::targetIsSource:
        sayName("Target file is the source file: ", includeName);
        break;
      case quillet::ConvertResult::readFailed:
        sayWhy("Cannot read source file: ", *name, error);
        break;
      case quillet::ConvertResult::writeFailed:
        sayWhy("Cannot write target file: ", includeName, error);
        break;
    }
  }
  say("\n");
  std::free(buffer);
  return code;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before any file is opened, so that none takes a standard stream's place.
  foundation::reopenClosedStandardStreams();
  foundation::installAbandonOnSignals();
  OVioApp app(argc, argv);
  // Unbuffered, so that every progress dot shows the moment its file is
  // started. Switched before the first output: the C library allows it only
  // on a stream that has not been used yet.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  int code = run(app);
  // Messages that never reached the user are a failure of their own.
  if (foundation::standardOutputFailed()) {
    foundation::reportStandardOutputFailure("quillet");
    if (code == kComplete) code = kFilesFailed;
  }
  std::exit(code);
}
