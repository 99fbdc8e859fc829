#pragma once
// The wire shape of every record the backend answers with, written out here rather than taken
// from the record types in code: keys in order and the JSON kind of each value.
#include <string>
#include <vector>

#include "engine/json/JsonValue.h"

namespace pel::backend_server::test {

/// Where `value` differs from the record named `record`, nested records included; empty when it matches.
std::vector<std::string> ShapeProblems(const JsonValue& value, const std::string& record);

/// The same for a result envelope whose resultData is the record `dataRecord`, or null when that is empty.
std::vector<std::string> EnvelopeProblems(const JsonValue& envelope, const std::string& dataRecord);

/// Every text anywhere in `value`.
std::vector<std::string> TextsIn(const JsonValue& value);

}  // namespace pel::backend_server::test
