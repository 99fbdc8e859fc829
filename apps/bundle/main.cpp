// pelorin-bundle: packs, lists and unpacks ".pelorin" bundles, and makes the sample content.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/bundle/BundleFiles.h"
#include "apps/bundle/SampleContent.h"
#include "engine/assets/ZipArchive.h"
#include "engine/text/Nearest.h"

namespace {

// WrongArguments cuts its messages out of this text, so each command's form must follow
// "pelorin-bundle " and be set off from its description by at least two spaces.
const char kUsage[] =
    "usage: pelorin-bundle pack OUT.pelorin MANIFEST.json   pack the files a manifest lists\n"
    "       pelorin-bundle list BUNDLE.pelorin              its assets: name, kind, path\n"
    "       pelorin-bundle unpack [--max-bytes N] BUNDLE.pelorin FOLDER\n"
    "                                                       its files, at most N bytes in all\n"
    "       pelorin-bundle sample FOLDER [SEED_FOLDER]      make the sample content\n"
    "       pelorin-bundle --help                           this text\n";

// Used for suggesting a near match; a command added to main needs its name here as well.
const std::vector<std::string> kCommands = {"pack", "list", "unpack", "sample"};

/// A command line it cannot take: one line, status 2.
int Wrong(const std::string& error) {
  std::fputs(pel::CommandLineError("pelorin-bundle", error).c_str(), stderr);
  return 2;
}

/// What `command` takes when it was given something else.
int WrongArguments(const std::string& command) {
  // Skips the 15 characters of "pelorin-bundle " and reads up to the next double space, then drops
  // the command's own name: for "pack" this leaves "OUT.pelorin MANIFEST.json". `command` must
  // appear in the usage text, as the search result is not checked.
  const std::string usage = kUsage;
  const size_t at = usage.find("pelorin-bundle " + command);
  const std::string form = usage.substr(at + 15, usage.find("  ", at + 15) - at - 15);
  return Wrong(command + " takes " + form.substr(command.size() + 1));
}

// Turns a result into the exit status: 0 for success, 1 for work that failed, apart from the 2 of
// a bad command line.
int Report(bool ok, const std::string& error) {
  if (!ok) std::fprintf(stderr, "pelorin-bundle: %s\n", error.c_str());
  return ok ? 0 : 1;
}

int List(const std::string& path) {
  std::string error;
  auto archive = pel::ZipReader::OpenFile(path, &error);
  if (!archive) return Report(false, error);
  auto manifest = pel::ReadManifest(*archive, error);
  if (!manifest) return Report(false, path + ": " + error);
  // Tabs separate the fields, and errors go to stderr, so the output can be piped.
  for (const auto& asset : manifest->assets) std::printf("%s\t%s\t%s\n", asset.name.c_str(), asset.kind.c_str(), asset.path.c_str());
  return 0;
}

// unpack [--max-bytes N] BUNDLE FOLDER
int Unpack(const std::vector<std::string>& args) {
  uint64_t maxBytes = pel::kMaxZipTotalBytes;
  size_t first = 1;
  if (args.size() == 5 && args[1] == "--max-bytes") {
    const std::string& text = args[2];
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), maxBytes);
    // The number must use up the whole text: "12k" parses as 12 but stops before the "k" and is
    // refused, as are an empty text, a minus sign and a value beyond 64 bits.
    if (ec != std::errc() || end != text.data() + text.size()) return Wrong("--max-bytes takes a number of bytes, not \"" + text + "\"");
    first = 3;
  } else if (args.size() > 1 && args[1].starts_with("-")) {
    return Wrong(pel::UnknownOptionLine(args[1], {"--max-bytes"}));
  } else if (args.size() != 3) {
    return WrongArguments("unpack");
  }
  std::string error;
  return Report(pel::content::UnpackBundle(args[first], args[first + 1], &error, maxBytes), error);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.empty()) return Wrong("needs a command: pack, list, unpack or sample");
  const std::string& command = args[0];
  if (command == "pack") {
    if (args.size() != 3) return WrongArguments(command);
    // Report takes `error` by reference, so it reads the text the call has just filled in.
    return Report(pel::content::PackManifestFile(args[1], args[2], &error), error);
  }
  if (command == "list") return args.size() == 2 ? List(args[1]) : WrongArguments(command);
  if (command == "unpack") return Unpack(args);
  if (command == "sample") {
    if (args.size() != 2 && args.size() != 3) return WrongArguments(command);
    return Report(pel::content::WriteSampleContent(args[1], args.size() == 3 ? args[2] : "", &error), error);
  }
  if (command.starts_with("-")) return Wrong(pel::UnknownOptionLine(command, {"--help"}));
  const std::vector<std::string> near = pel::NearestWords(command, kCommands);
  return Wrong("unknown command \"" + command + "\"" + (near.empty() ? "" : " (nearest: " + near.front() + ")"));
}
