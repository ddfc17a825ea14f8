#include "driver/dependencies.h"

namespace scrivel {

namespace {

constexpr size_t kLineWidth = 75;

// The one escaping of both places; a target differs in "%" and in what a
// backslash at the end of the name needs.
std::string Escape(const std::string& name, bool asTarget) {
  std::string escaped;
  escaped.reserve(name.size() + 8);
  size_t backslashes = 0;  // the run of them just copied
  // A run of backslashes before a character that goes behind one of its
  // own is doubled, or make would take the last of them as that quote.
  const auto quote = [&](const char* with) {
    escaped.append(backslashes, '\\');
    escaped += with;
  };
  for (const char c : name) {
    switch (c) {
      case ' ':
      case '\t':
      case '#':
      case ':':
      case '*':
      case '?':
      case '[':
        quote("\\");
        escaped += c;
        break;
      case '%':
        if (asTarget) quote("\\");
        escaped += c;
        break;
      case ';':
        // A ";" even behind one backslash would start a recipe.
        quote("\\\\\\;");
        break;
      case '$':
        escaped += "$$";
        break;
      case '=':
        // "\=" is no quote to make; a variable assignment is recognized
        // before functions are called.
        escaped += "$(firstword =)";
        break;
      default:
        escaped += c;
        break;
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  // A backslash at the end would join the next line to this one.
  if (backslashes > 0) {
    if (asTarget) {
      escaped.append(backslashes, '\\');
    } else {
      escaped += "$()";
    }
  }
  return escaped;
}

}  // namespace

std::string MakeEscape(const std::string& name) { return Escape(name, false); }

std::string MakeTargetEscape(const std::string& name) { return Escape(name, true); }

bool MakeCanRead(const std::string& name, bool asTarget) {
  return name.find('\n') == std::string::npos &&
         !(asTarget && name.find('\t') != std::string::npos);
}

std::string DependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& prerequisites, size_t phonyFrom) {
  std::string rule;
  for (const std::string& target : targets) {
    if (!rule.empty()) rule += ' ';
    rule += target;
  }
  rule += ':';
  const std::string head = rule;
  // A name that ends in a backslash would take the blank after it as
  // part of itself: it ends a rule of its own, which adds it to the same
  // targets.
  std::string last;
  size_t column = rule.size();
  for (const std::string& prerequisite : prerequisites) {
    const std::string word = MakeEscape(prerequisite);
    if (!prerequisite.empty() && prerequisite.back() == '\\') {
      last += head + ' ' + word + '\n';
      continue;
    }
    if (column + 1 + word.size() > kLineWidth && column > 1) {
      rule += " \\\n";
      column = 0;
    }
    rule += ' ';
    rule += word;
    column += 1 + word.size();
  }
  rule += '\n';
  rule += last;
  for (size_t i = phonyFrom; i < prerequisites.size(); ++i) {
    rule += '\n';
    rule += MakeTargetEscape(prerequisites[i]);
    rule += ":\n";
  }
  return rule;
}

}  // namespace scrivel
