// Host service of the driver: searching a file over the current directory
// and the directory list of an environment variable. Porting scrivel to
// another host touches this file pair only.
#ifndef SCRIVEL_DRIVER_HOST_PATH_H
#define SCRIVEL_DRIVER_HOST_PATH_H

#include <string>
#include <vector>

namespace scrivel {

// Looks for `name` in the current directory (when `current_first`), then in
// each of `dirs`, then in each directory listed in the environment variable
// `env_var`, in order. 1 with the full name of the first regular file found
// in `result` ("DIR/name" for one found in a directory), or 0. -1, with
// errno set and the name looked at in `result`, when the system failed
// while it looked (an I/O error, no memory): not finding the file then
// would say nothing about the document.
int SearchPath(const std::string& name, bool current_first, const std::vector<std::string>& dirs,
               const char* env_var, std::string& result);

}  // namespace scrivel

#endif  // SCRIVEL_DRIVER_HOST_PATH_H
