// The make rule of a run: what -MF writes, so that make knows every file an
// output was made from.
#ifndef SCRIVEL_DRIVER_DEPENDENCIES_H
#define SCRIVEL_DRIVER_DEPENDENCIES_H

#include <string>
#include <vector>

namespace scrivel {

// A file name as GNU make reads it back as that very name: as a
// prerequisite (after a rule's colon) with MakeEscape, as a target (before
// it) with MakeTargetEscape. Blanks, "#", ":", the wildcard characters and
// backslashes before them or at the end of the name go behind a backslash,
// ";" behind three, "$" becomes "$$" and "=" a function call that gives
// it; "%" is quoted in a target only, where it would make a pattern rule.
std::string MakeEscape(const std::string& name);
std::string MakeTargetEscape(const std::string& name);

// Whether make can read the name back at all: never with a line end in it,
// and a target not with a tab.
bool MakeCanRead(const std::string& name, bool asTarget);

// "TARGETS: PREREQUISITES\n", the targets as given (they are make text
// already) and the prerequisites escaped, continued with " \" before a line
// would grow past 75 columns; a name that ends in a backslash is added by a
// rule of its own after it. An empty rule follows for every prerequisite
// from `phonyFrom` on (-MP: all but the input), so that make does not stop
// when one of them is deleted.
std::string DependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& prerequisites, size_t phonyFrom);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_DEPENDENCIES_H
