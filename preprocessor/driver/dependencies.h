// The make rule of a run: what -MF writes, so that make knows every file an
// output was made from.
#ifndef SCRIVEL_DRIVER_DEPENDENCIES_H
#define SCRIVEL_DRIVER_DEPENDENCIES_H

#include <string>
#include <vector>

namespace scrivel {

// A file name as make reads it in a rule: blanks and tabs behind a
// backslash, "#" as "\#", "$" as "$$".
std::string MakeEscape(const std::string& name);

// "TARGETS: PREREQUISITES\n", the targets as given (they are make text
// already) and the prerequisites escaped, continued with " \" before a line
// would grow past 75 columns. An empty rule follows for every prerequisite
// from `phonyFrom` on (-MP: all but the input), so that make does not stop
// when one of them is deleted.
std::string DependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& prerequisites, size_t phonyFrom);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_DEPENDENCIES_H
