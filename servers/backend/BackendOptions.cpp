/*
 * Turns the command line into BackendOptions, starting from defaults and applying one argument
 * after another until the first error or a help request. Options that take plain text live in one
 * table, which the name check, the suggestions for mistyped names and the assignment all use. The
 * port and the public URL are handled apart because their values are checked.
 */
#include "servers/backend/BackendOptions.h"

#include <charconv>
#include <map>

#include "engine/text/Nearest.h"

namespace pel::backend_server {
namespace {

bool ReadPort(const std::string& text, int& port) {
  int value = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters: "80x" stops at the x. "70000" is read as a number
  // but fails the range, and an empty text is an error. `port` keeps its old value in each case.
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) return false;
  port = value;
  return true;
}

// The options whose value is taken as it stands.
const std::map<std::string, std::string BackendOptions::*>& TextOptions() {
  static const std::map<std::string, std::string BackendOptions::*> options = {
      {"--bind", &BackendOptions::bind},
      {"--db", &BackendOptions::db},
      {"--seed", &BackendOptions::seed},
      {"--content", &BackendOptions::content},
  };
  return options;
}

std::vector<std::string> OptionNames() {
  // "--help" is listed for the suggestions only; the parser handles it before IsOption is asked.
  std::vector<std::string> names = {"--port", "--public-url", "--help"};
  for (const auto& [name, member] : TextOptions()) names.push_back(name);
  return names;
}

bool IsOption(const std::string& name) {
  return name == "--port" || name == "--public-url" || TextOptions().contains(name);
}

/// Sets one option; returns what is wrong with the value, or an empty text.
std::string Apply(BackendOptions& options, const std::string& name, const std::string& value) {
  if (name == "--port") {
    return ReadPort(value, options.port) ? "" : "--port takes a number from 0 to 65535, not \"" + value + "\"";
  }
  // Reached with an empty value by "--db=", for example; an empty port has already got its own
  // message above.
  if (value.empty()) return name + " needs a value";
  if (name == "--public-url") {
    if (!value.starts_with("http://") && !value.starts_with("https://")) {
      return "--public-url must start with http:// or https://, not \"" + value + "\"";
    }
    options.publicUrl = value;
    while (options.publicUrl.ends_with('/')) options.publicUrl.pop_back();
  } else {
    // at() finds the name because the parser lets only IsOption names through and the other two
    // are handled above.
    options.*TextOptions().at(name) = value;
  }
  return "";
}

}  // namespace

BackendOptions DefaultBackendOptions(const std::filesystem::path& exeDir) {
  BackendOptions options;
  // parent_path drops the last component, so /opt/app/bin gives /opt/app; with a trailing slash it
  // would only drop the slash.
  options.db = (exeDir.parent_path() / "pelorin-backend.sqlite").string();
  options.seed = PELORIN_SAMPLE_DIR;
  options.content = (exeDir.parent_path() / "content").string();
  return options;
}

ParsedOptions ParseBackendOptions(const std::vector<std::string>& args, BackendOptions defaults) {
  ParsedOptions parsed{std::move(defaults)};
  // Later arguments overwrite earlier ones, so a repeated option takes its last value.
  for (size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      return parsed;
    }
    const size_t equals = arg.find('=');
    // Without '=' this is the whole argument. Only the first '=' splits: "--db=a=b" gives the
    // value "a=b".
    const std::string name = arg.substr(0, equals);
    if (!IsOption(name)) {
      parsed.error = arg.starts_with("-") ? UnknownOptionLine(name, OptionNames()) : "unexpected argument \"" + arg + "\"";
    } else if (equals != std::string::npos) {
      parsed.error = Apply(parsed.options, name, arg.substr(equals + 1));
    } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
      // A following argument with two dashes counts as the next option, so such a value needs the
      // '=' form. One dash passes: "--port -1" gets the range message.
      parsed.error = Apply(parsed.options, name, args[++i]);
    } else {
      parsed.error = name + " needs a value";
    }
  }
  return parsed;
}

const char* BackendUsage() {
  // The defaults are written out by hand here and must follow changes to DefaultBackendOptions.
  return "usage: pelorin-backend [options]\n"
         "  --port N          port to listen on, 0 for any free one (default 17101)\n"
         "  --bind ADDR       address to listen on (default 127.0.0.1)\n"
         "  --db FILE         SQLite database, created and seeded on first start\n"
         "                    (default <binary folder>/../pelorin-backend.sqlite)\n"
         "  --seed DIR        seed data for a new database (default the sample airport, data/sample)\n"
         "  --content DIR     folder served below /content/ (default <binary folder>/../content)\n"
         "  --public-url URL  base of the content URLs in answers (default http://<bind>:<port>)\n"
         "  --help            this text\n";
}

}  // namespace pel::backend_server
