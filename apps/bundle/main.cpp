// pelorin-bundle: packs, lists and unpacks ".pelorin" bundles, and makes the sample content.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/bundle/BundleFiles.h"
#include "apps/bundle/SampleContent.h"
#include "engine/assets/ZipArchive.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: pelorin-bundle pack OUT.pelorin MANIFEST.json\n"
               "       pelorin-bundle list BUNDLE.pelorin\n"
               "       pelorin-bundle unpack [--max-bytes N] BUNDLE.pelorin FOLDER\n"
               "       pelorin-bundle sample FOLDER [SEED_FOLDER]\n");
  // Wrong usage exits with 2, so scripts can tell it from a command that ran and failed, which
  // exits with 1.
  return 2;
}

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
  // One tab-separated line per asset goes to standard output, while errors go to standard error,
  // so the list can be piped.
  for (const auto& asset : manifest->assets) std::printf("%s\t%s\t%s\n", asset.name.c_str(), asset.kind.c_str(), asset.path.c_str());
  return 0;
}

// unpack [--max-bytes N] BUNDLE FOLDER
int Unpack(const std::vector<std::string>& args) {
  uint64_t maxBytes = pel::kMaxZipTotalBytes;
  size_t first = 1;
  // The option is recognised only right after the command. The bundle and folder then sit at 3 and
  // 4 instead of 1 and 2.
  if (args.size() == 5 && args[1] == "--max-bytes") {
    const std::string& text = args[2];
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), maxBytes);
    // The whole text must be a number: "10MB" stops at the M and is refused, as are a minus sign
    // and a value too large for 64 bits.
    if (ec != std::errc() || end != text.data() + text.size()) return Usage();
    first = 3;
  } else if (args.size() != 3) {
    return Usage();
  }
  std::string error;
  return Report(pel::content::UnpackBundle(args[first], args[first + 1], &error, maxBytes), error);
}

}  // namespace

int main(int argc, char** argv) {
  // The program name is left out, so the counts below include the command word. A known command
  // with the wrong number of arguments ends in Usage().
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  if (args.size() == 3 && args[0] == "pack") return Report(pel::content::PackManifestFile(args[1], args[2], &error), error);
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (!args.empty() && args[0] == "unpack") return Unpack(args);
  if ((args.size() == 2 || args.size() == 3) && args[0] == "sample") {
    return Report(pel::content::WriteSampleContent(args[1], args.size() == 3 ? args[2] : "", &error), error);
  }
  return Usage();
}
