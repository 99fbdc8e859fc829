/*
 * Turns the text of a settings file into a LibraryConfig. ReadConfig loads the whole file and
 * hands it to ParseConfig, which cuts each line into key and value and looks the key up in a table
 * of setters; the setter found parses its value through ReadIn. Parsing starts from the struct's
 * defaults, so a setting left out keeps its default. The first bad line ends the parse with an
 * error and no config.
 */
#include "Config.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace vpas {
namespace {

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The number must fill the whole text: "80%", or "1.5" for an int, fails because characters are
// left over. `out` is written only on success.
template <class T>
bool ReadIn(const std::string& text, T low, T high, T& out) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

using Setter = std::function<bool(LibraryConfig&, const std::string&)>;

// The type of the two limits must equal the field's, or T can't be deduced: a double needs 0.0,
// not 0.
const std::map<std::string, Setter>& Setters() {
  static const std::map<std::string, Setter> setters = {
      {"request_interval_ms", [](LibraryConfig& c, const std::string& v) { return ReadIn(v, 0, 600000, c.requestIntervalMs); }},
      {"answer_timeout_ms", [](LibraryConfig& c, const std::string& v) { return ReadIn(v, 1, 600000, c.answerTimeoutMs); }},
      {"jpeg_quality", [](LibraryConfig& c, const std::string& v) { return ReadIn(v, 1, 100, c.jpegQuality); }},
      {"fusion_window", [](LibraryConfig& c, const std::string& v) { return ReadIn(v, 1, 1000, c.fusionWindow); }},
      {"outlier_metres", [](LibraryConfig& c, const std::string& v) { return ReadIn(v, 0.0, 1000.0, c.outlierMetres); }},
      {"outlier_degrees", [](LibraryConfig& c, const std::string& v) { return ReadIn(v, 0.0, 180.0, c.outlierDegrees); }},
      {"fix_window_ms", [](LibraryConfig& c, const std::string& v) { return ReadIn(v, 1, 600000, c.fixWindowMs); }},
  };
  return setters;
}

}  // namespace

std::optional<LibraryConfig> ParseConfig(const std::string& text, std::string& error) {
  LibraryConfig config;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Without a '#', find gives npos and the whole line stays. Trim also takes off the '\r' of
    // Windows line ends, which the binary read leaves in.
    const std::string content = Trim(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    const size_t equals = content.find('=');
    const std::string where = "config.txt line " + std::to_string(number) + ": ";
    if (equals == std::string::npos) {
      error = where + "not \"key = value\"";
      return std::nullopt;
    }
    const std::string key = Trim(content.substr(0, equals));
    auto setter = Setters().find(key);
    if (setter == Setters().end()) {
      error = where + "unknown key \"" + key + "\"";
      return std::nullopt;
    }
    // A key given twice is set twice, so the later line wins.
    if (!setter->second(config, Trim(content.substr(equals + 1)))) {
      error = where + "bad value for \"" + key + "\"";
      return std::nullopt;
    }
  }
  return config;
}

std::optional<LibraryConfig> ReadConfig(const std::string& folder, std::string& error) {
  std::ifstream in(folder + "/config.txt", std::ios::binary);
  if (!in) {
    error = "no config.txt in \"" + folder + "\"";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseConfig(text.str(), error);
}

}  // namespace vpas
