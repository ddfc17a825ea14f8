// C define files: ".imd" reads a C header and turns its "#define" lines into
// plain symbols, following "#include" and the conditional directives.
#ifndef SCRIVEL_DRIVER_DEFINE_FILE_H
#define SCRIVEL_DRIVER_DEFINE_FILE_H

#include <cstdint>
#include <string>

#include "engine/state.h"

namespace scrivel {

// Outcomes of EvaluateExpression.
enum : int {
  kExprText = 1,
  kExprBad = 2,
  kExprComputed = 3,
  kExprPlainNumber = 4,
};

// Reads the define file named (as written) in `name`. `file` and `line` are
// the caller's, for the messages about the directive. 1 when it was read to
// its end, 0 after a not-found or cannot-open message.
int ReadInDefineFile(Engine& run, std::string& name, const char* file, long line);

// Evaluates the expression whose first token is in `token`, taking further
// tokens from the tokenizer. Stores the 32-bit result and returns the
// outcome; a text outcome leaves its text in `token`.
int EvaluateExpression(Engine& run, int32_t* value, std::string& token, const char* file, long line);

// Converts decimal or 0x-hex text to a 32-bit number (wrapping). 1 on
// success, 0 when the text is not a number.
int str2long(const Engine& run, int32_t* value, const char* text);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_DEFINE_FILE_H
