// pelorin-bundle: packs, lists and unpacks ".pelorin" bundles, and makes the sample content.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/bundle/BundleFiles.h"
#include "apps/bundle/SampleContent.h"
#include "engine/assets/ZipArchive.h"
#include "engine/json/JsonRecord.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: pelorin-bundle pack OUT.pelorin MANIFEST.json\n"
               "       pelorin-bundle list BUNDLE.pelorin\n"
               "       pelorin-bundle unpack BUNDLE.pelorin FOLDER\n"
               "       pelorin-bundle sample FOLDER [SEED_FOLDER]\n");
  return 2;
}

int Report(bool ok, const std::string& error) {
  if (!ok) std::fprintf(stderr, "pelorin-bundle: %s\n", error.c_str());
  return ok ? 0 : 1;
}

int List(const std::string& path) {
  std::string error, text;
  auto archive = pel::ZipReader::OpenFile(path, &error);
  if (!archive || !archive->Read("manifest.json", text, &error)) return Report(false, error);
  auto manifest = pel::FromJson<pel::BundleManifest>(text);
  if (!manifest) return Report(false, path + ": manifest.json does not parse");
  for (const auto& asset : manifest->assets) std::printf("%s\t%s\t%s\n", asset.name.c_str(), asset.kind.c_str(), asset.path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  if (args.size() == 3 && args[0] == "pack") return Report(pel::content::PackManifestFile(args[1], args[2], &error), error);
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() == 3 && args[0] == "unpack") return Report(pel::content::UnpackBundle(args[1], args[2], &error), error);
  if ((args.size() == 2 || args.size() == 3) && args[0] == "sample") {
    return Report(pel::content::WriteSampleContent(args[1], args.size() == 3 ? args[2] : "", &error), error);
  }
  return Usage();
}
