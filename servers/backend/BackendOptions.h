#pragma once
// The settings of the backend server and their command line.
#include <filesystem>
#include <string>
#include <vector>

namespace pel::backend_server {

struct BackendOptions {
  std::string bind = "127.0.0.1";
  /// 0 picks a free port.
  int port = 17101;
  /// The SQLite file, created and seeded on first start.
  std::string db;
  /// The seed folder, read only when the database is created.
  std::string seed;
  /// The folder served below "/content/".
  std::string content;
  /// Scheme, host and port that content URLs are built on; empty: derived from the bound address.
  std::string publicUrl;
};

/// The defaults for a binary in `exeDir`: the database and the content folder beside that folder
/// ("<exeDir>/../pelorin-backend.sqlite", "<exeDir>/../content"), the committed sample as seed.
BackendOptions DefaultBackendOptions(const std::filesystem::path& exeDir);

struct ParsedOptions {
  BackendOptions options;
  bool help = false;
  /// Empty when the command line was understood.
  std::string error;
};

/// Reads the arguments after the program name over `defaults`.
ParsedOptions ParseBackendOptions(const std::vector<std::string>& args, BackendOptions defaults);

/// The option summary printed for --help and after a bad option.
const char* BackendUsage();

}  // namespace pel::backend_server
