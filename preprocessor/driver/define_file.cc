// Placeholder until C define files land.
#include "driver/define_file.h"

namespace scrivel {

int ReadInDefineFile(std::string&, const char*, long) { return 0; }
int EvaluateExpression(int32_t* value, std::string&, const char*, long) {
  *value = 0;
  return kExprBad;
}
int str2long(int32_t* value, const char*) {
  *value = 0;
  return 0;
}

}  // namespace scrivel
