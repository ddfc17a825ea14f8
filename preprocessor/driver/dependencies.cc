#include "driver/dependencies.h"

namespace scrivel {

namespace {

constexpr size_t kLineWidth = 75;

}  // namespace

std::string MakeEscape(const std::string& name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (const char c : name) {
    if (c == ' ' || c == '\t' || c == '#') {
      escaped += '\\';
    } else if (c == '$') {
      escaped += '$';
    }
    escaped += c;
  }
  return escaped;
}

std::string DependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& prerequisites, size_t phonyFrom) {
  std::string rule;
  for (const std::string& target : targets) {
    if (!rule.empty()) rule += ' ';
    rule += target;
  }
  rule += ':';
  size_t column = rule.size();
  for (const std::string& prerequisite : prerequisites) {
    const std::string word = MakeEscape(prerequisite);
    if (column + 1 + word.size() > kLineWidth && column > 1) {
      rule += " \\\n";
      column = 0;
    }
    rule += ' ';
    rule += word;
    column += 1 + word.size();
  }
  rule += '\n';
  for (size_t i = phonyFrom; i < prerequisites.size(); ++i) {
    rule += '\n';
    rule += MakeEscape(prerequisites[i]);
    rule += ":\n";
  }
  return rule;
}

}  // namespace scrivel
