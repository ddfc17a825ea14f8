// quillet: writes every C/C++ source file that matches a pattern as an
// escaped ".vmk" include file into a target directory.
#include <cstdio>
#include <cstdlib>

#include "foundation/oapp.h"
#include "foundation/ofcl.h"
#include "foundation/ostring.h"
#include "quillet/convert.h"
#include "velmark_version.h"

namespace {

void say(const char* text) { std::fputs(text, stdout); }

void sayName(const char* message, const OString& name) {
  say(message);
  say(name.text());
  say("\n");
}

}  // namespace

int main(int argc, char* argv[]) {
  OVioApp app(argc, argv);
  OFcl collection;

  // Unbuffered, so that every progress dot shows the moment its file is
  // started. Switched before the first output: the C library allows it only
  // on a stream that has not been used yet.
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  say("quillet - C/C++ source to Velmark include file converter\n"
      "Version " VELMARK_VERSION " of the Velmark help tools.\n"
      "Escapes & : # so that scrivel can imbed the source verbatim.\n"
      "\n");

  if (app.arguments.count() < 2) {
    say("Usage: quillet Sourcefile(s) vmk-directory\n"
        "   eg: quillet c:\\source\\*.cpp c:\\vmkfiles\n");
    std::exit(1);
  }

  char* buffer = static_cast<char*>(std::malloc(quillet::kBufferSize));
  if (buffer == nullptr) {
    say("Cannot allocate memory for working set.\n");
    std::exit(2);
  }

  const OString pattern(app.arguments.elementAt(1));
  const OString targetDirectory(app.arguments.elementAt(2));
  collection.expand(pattern.text(), 0, 0);

  for (OString* name = collection.files.first(); name != nullptr;
       name = collection.files.next()) {
    const OString includeName =
        quillet::includeFileName(targetDirectory.text(), name->text());
    say(".");
    switch (quillet::convertFile(name->text(), includeName.text(), buffer)) {
      case quillet::ConvertResult::done:
        break;
      case quillet::ConvertResult::sourceNotOpened:
        sayName("Cannot open source file: ", *name);
        break;
      case quillet::ConvertResult::targetNotOpened:
        sayName("Cannot open target file: ", includeName);
        break;
      case quillet::ConvertResult::readFailed:
        sayName("Cannot read source file: ", *name);
        break;
      case quillet::ConvertResult::writeFailed:
        sayName("Cannot write target file: ", includeName);
        break;
    }
  }

  say("\n");
  std::free(buffer);
  std::exit(0);
}
