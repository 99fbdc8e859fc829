#pragma once
// Records kept as JSON text in the database.
#include <optional>
#include <string>

#include "engine/json/JsonRecord.h"
#include "servers/backend/Database.h"

namespace pel::backend_server {

/// The record stored in `text`; a stored record that does not parse is a database fault.
template <JsonRecord T>
T ReadStored(const std::string& text) {
  std::optional<T> record = FromJson<T>(text);
  if (!record) throw DatabaseError(std::string("a stored ") + T::kRecordName + " does not parse");
  return *record;
}

}  // namespace pel::backend_server
