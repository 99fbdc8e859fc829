// glTF binary models, with the members they name read from a small fixed set.
#include <string>

#include "engine/assets/GltfModel.h"
#include "fuzz/FuzzQuiet.h"

PEL_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string glb(reinterpret_cast<const char*>(data), size);
  auto members = [](const std::string& path, std::string& out) {
    if (path != "buffer.bin") return false;
    out.assign(64, '\0');
    return true;
  };
  std::string error;
  pel::LoadModelTemplate(glb, "fuzz", members, &error);
  return 0;
}
