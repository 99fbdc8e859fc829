/*
 * Matches request header names by a case-blind linear search and derives from the result whether a
 * connection stays open; in the other direction, turns a response into the text of an HTTP/1.1
 * message. Nothing here keeps state, so each call depends on its arguments alone.
 */
#include "servers/http/ServerMessages.h"

#include <algorithm>
#include <cctype>

namespace pel::http_server {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a holds.
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
  // which is undefined.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string ServerRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoringCase(key, name)) return value;
  }
  return {};
}

bool ServerRequest::WantsKeepAlive() const {
  // A missing header gives an empty text that equals neither word, so the version decides: 1.1
  // stays open, 1.0 closes.
  std::string connection = Header("Connection");
  if (EqualsIgnoringCase(connection, "close")) return false;
  return minorVersion >= 1 || EqualsIgnoringCase(connection, "keep-alive");
}

namespace {

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Status";
  }
}

}  // namespace

std::string SerializeResponse(const ServerResponse& response, bool withBody, bool keepAlive) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
  if (!response.contentType.empty()) out += "Content-Type: " + response.contentType + "\r\n";
  // The length is the body's even when withBody is false, so a HEAD answer announces the size a
  // GET would send.
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (withBody) out += response.body;
  return out;
}

}  // namespace pel::http_server
