#pragma once
// Opening the backend's database: a new file gets its tables and the seed data in one transaction.
#include <memory>
#include <string>

#include "servers/backend/Database.h"

namespace pel::backend_server {

/// Opens the database at `path`; when the file is new (or empty) creates the tables and loads the
/// seed folder `seedDir`, all or nothing. nullptr with `error` set when that fails.
std::unique_ptr<Database> OpenBackendDatabase(const std::string& path, const std::string& seedDir, std::string& error);

}  // namespace pel::backend_server
