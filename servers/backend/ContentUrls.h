#pragma once
// The database keeps content as paths below "/content/"; answers carry absolute URLs under the
// server's public address, so they follow whatever port and host the server is reached at.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/json/JsonRecord.h"

namespace pel::backend_server {

class ContentUrls {
 public:
  /// `publicUrl`: scheme, host and port, without a trailing slash ("http://127.0.0.1:17101").
  explicit ContentUrls(std::string publicUrl) : publicUrl_(std::move(publicUrl)) {}

  /// The record with every text that starts with "/content/" prefixed by the public address.
  template <JsonRecord T>
  T Absolute(T record) const {
    Apply(record);
    return record;
  }

 private:
  void Apply(std::string& text) const;
  template <class T>
  requires std::is_arithmetic_v<T>
  void Apply(T&) const {}
  template <class T>
  void Apply(std::vector<T>& list) const {
    for (T& item : list) Apply(item);
  }
  template <JsonRecord T>
  void Apply(T& record) const {
    auto visit = [this](const char*, auto& field) { Apply(field); };
    record.VisitFields(visit);
  }

  std::string publicUrl_;
};

}  // namespace pel::backend_server
