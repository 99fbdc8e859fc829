/*
 * Prefixes content paths in place; other text, including absolute URLs, stays unchanged.
 */
#include "servers/backend/ContentUrls.h"

namespace pel::backend_server {

void ContentUrls::Apply(std::string& text) const {
  if (text.starts_with("/content/")) text.insert(0, publicUrl_);
}

}  // namespace pel::backend_server
