#include "positioning/client/ServerAnswer.h"

#include <cctype>

#include "positioning/engine/ARDebugBAR.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/VpasBinding.h"
#include "vpasplugin/vpasplugin.h"

namespace pel {

bool IsFailure(const HttpResponse& response) { return response.networkError || response.status >= 400; }

std::string ErrorText(const HttpResponse& response) {
  return response.networkError ? response.error : "HTTP/1.1 " + std::to_string(response.status);
}

std::string HeaderLines(const HttpResponse& response) {
  std::string lines;
  for (const auto& [key, value] : response.headers) lines += key + ": \t[" + value + "]\n";
  return lines;
}

std::optional<JsonValue> DataMember(const std::string& answer, const std::string& key, const std::string& call) {
  std::string error;
  std::optional<JsonValue> root = JsonValue::Parse(answer, &error);
  if (!root) {
    ARDebugBAR::LogError(call + ": the answer is not JSON: " + error);
    return std::nullopt;
  }
  const JsonValue* data = root->Find("data");
  const JsonValue* member = data ? data->Find(key) : nullptr;
  if (!member) {
    ARDebugBAR::LogError(call + ": the answer has no \"data\" -> \"" + key + "\"");
    return std::nullopt;
  }
  return *member;
}

std::string UpperSign(std::string digest) {
  // toupper is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return digest;
}

std::string SignedJson(const std::vector<std::pair<std::string, JsonValue>>& members, const std::string& sign) {
  JsonValue body = JsonValue::MakeObject();
  for (const auto& [key, value] : members) body.Set(key, value);
  body.Set("sign", sign);
  return body.Dump();
}

void HandSessionToLibrary(const std::string& id, bool withLocation) {
  // Either condition is enough: with gWithVO set the id is passed on in every mode, without it in
  // Map mode alone.
  if (!GlobalDataBundles::gWithVO && GlobalDataBundles::gVpasMode != VPASMode::Map) return;
  if (CurrentVpasBinding() == VpasBinding::None) return;
  const auto length = static_cast<int32_t>(id.size());
  set_session_id(id.c_str(), length);
  if (withLocation) set_location_data(id.c_str(), length);
}

}  // namespace pel
