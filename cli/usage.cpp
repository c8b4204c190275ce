/*
 * Checks command words ahead of CLI11 and words the errors for a bad command line. Before the
 * parse, the code walks the tree of defined commands; after a failed parse, it follows the
 * commands CLI11 has recorded to name the one at fault. Both routes build the same "kelp ..." path
 * for the message.
 */
#include "cli/usage.h"

#include "cli/text.h"

namespace kelp::cli {

namespace {

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  // A filter that accepts everything lists the defined subcommands; without a filter, CLI11
  // returns only those already parsed.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(sub->get_name());
  }
  return names;
}

std::string Join(const std::vector<std::string>& words) {
  std::string s;
  for (size_t i = 0; i < words.size(); ++i) s += (i == 0 ? "" : ", ") + words[i];
  return s;
}

// The decode command that "-d" stands for in a group, or "".
std::string DecodeCommandOf(const CLI::App& group) {
  for (const std::string& name : CommandNames(group)) {
    if (name == "decode" || name == "decompress") return name;
  }
  return "";
}

}  // namespace

std::string CommandPath(const CLI::App& app, const CLI::App* command) {
  std::string path;
  // Climbs from the command to the root, putting each name in front: "decompress", then "lz",
  // gives "kelp lz decompress".
  for (const CLI::App* a = command; a != nullptr && a != &app; a = a->get_parent()) {
    path = " " + a->get_name() + path;
  }
  return "kelp" + path;
}

void ResolveCommandWords(const CLI::App& app, std::vector<std::string>& args) {
  const CLI::App* group = &app;
  // Each pass goes one level down the tree. The loop has no end test: it returns at a command
  // without subcommands, leaving the remaining words to CLI11, or throws.
  for (size_t i = 0;; ++i) {
    const std::vector<std::string> names = CommandNames(*group);
    if (names.empty()) return;
    const std::string path = CommandPath(app, group);
    const std::string see = "; see " + path + " --help";
    if (i == args.size()) {
      throw UsageError(path + ": a command is needed: " + Join(names) + see);
    }
    const std::string& word = args[i];
    if (word == "-h" || word == "--help") return;
    if (group == &app && word == "--version") return;
    if (word == "-d" && !DecodeCommandOf(*group).empty()) {
      // `word` refers to this element, so the lookup below sees the replacement: "lz -d" goes on
      // as "lz decompress".
      args[i] = DecodeCommandOf(*group);
    } else if (!word.empty() && word[0] == '-') {
      throw UsageError(path + ": " + Quoted(word) + " comes before a command; commands: " +
                       Join(names) + see);
    }
    const CLI::App* next = nullptr;
    for (const CLI::App* sub : group->get_subcommands([](const CLI::App*) { return true; })) {
      if (sub->get_name() == args[i]) next = sub;
    }
    if (next == nullptr) {
      throw UsageError(path + ": unknown command " + Quoted(word) + "; commands: " + Join(names) +
                       see);
    }
    group = next;
  }
}

const CLI::App* DeepestCommand(const CLI::App& app) {
  const CLI::App* command = &app;
  for (;;) {
    std::vector<CLI::App*> parsed = command->get_subcommands();
    if (parsed.empty()) return command;
    command = parsed.front();
  }
}

std::string DescribeParseError(const CLI::ParseError& e) {
  // CLI11's own words, made safe: they may hold whole arguments.
  std::string what = e.what();
  const std::string extras = "The following argument was not expected: ";
  const std::string extrasMany = "The following arguments were not expected: ";
  // rfind with position 0 is a prefix test. A message that matches none of the known wordings
  // falls through to the escaped general form at the end.
  if (what.rfind(extras, 0) == 0) return "unexpected argument " + Quoted(what.substr(extras.size()));
  if (what.rfind(extrasMany, 0) == 0) {
    return "unexpected arguments " + Quoted(what.substr(extrasMany.size()));
  }
  // "--output: 1 required OUT missing"
  const size_t required = what.find(": 1 required ");
  if (required != std::string::npos && what.size() > 8 && what.ends_with(" missing")) {
    // 13 is the length of ": 1 required " and 8 that of " missing". In the example above,
    // `required` is 8 and `value` is 21, so 32 - 8 - 21 = 3 characters remain: "--output needs a
    // value (OUT)".
    const size_t value = required + 13;
    return Printable(what.substr(0, required), 60) + " needs a value (" +
           Printable(what.substr(value, what.size() - 8 - value), 20) + ")";
  }
  return Printable(what, 120);
}

}  // namespace kelp::cli
