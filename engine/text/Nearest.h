#pragma once
// Words near a mistyped one: how many characters must change to turn one text into another,
// counted in Unicode characters (UTF-8), ASCII letters in either case alike. Header only, so
// programs built on nothing but the C interface can use it too.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pel {

/// `utf8` as code points, ASCII letters lower-cased; bytes that are not UTF-8 as they are.
inline std::u32string FoldedCodePoints(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > utf8.size()) length = 1;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    i += length;
  }
  return out;
}

inline size_t EditDistance(const std::u32string& a, const std::u32string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

/// The candidates near `word`, nearest first (a tie in the given order): those a third of its
/// characters (at least one) away, and those holding it or held in it.
inline std::vector<std::string> NearestWords(std::string_view word, const std::vector<std::string>& candidates) {
  const std::u32string wanted = FoldedCodePoints(word);
  std::vector<std::pair<size_t, std::string>> near;
  for (const std::string& candidate : candidates) {
    const std::u32string other = FoldedCodePoints(candidate);
    const size_t distance = EditDistance(wanted, other);
    const bool holds = other.size() > 1 && wanted.size() > 1 &&
                       (other.find(wanted) != std::u32string::npos || wanted.find(other) != std::u32string::npos);
    if (distance <= std::max<size_t>(1, wanted.size() / 3) || holds) near.emplace_back(distance, candidate);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::string> out;
  for (auto& entry : near) out.push_back(std::move(entry.second));
  return out;
}

/// What a program says of an option it does not know: "unknown option --fats (nearest: --fast)".
inline std::string UnknownOptionLine(const std::string& option, const std::vector<std::string>& options) {
  const std::vector<std::string> near = NearestWords(option, options);
  std::string nearest = near.empty() ? "" : near.front();
  // However far, the nearest one still shows the form options take.
  size_t best = SIZE_MAX;
  for (const std::string& candidate : near.empty() ? options : std::vector<std::string>()) {
    const size_t distance = EditDistance(FoldedCodePoints(option), FoldedCodePoints(candidate));
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return "unknown option " + option + (nearest.empty() ? "" : " (nearest: " + nearest + ")");
}

/// The options a usage text lists: every "--name" that starts one of its lines (after blanks).
inline std::vector<std::string> OptionsListed(const std::string& usage) {
  std::vector<std::string> options;
  for (size_t line = 0; line < usage.size(); line = usage.find('\n', line) + 1) {
    const size_t start = usage.find_first_not_of(' ', line);
    if (start == std::string::npos || usage.compare(start, 2, "--") != 0) {
      if (usage.find('\n', line) == std::string::npos) break;
      continue;
    }
    const size_t end = usage.find_first_of(" =\n", start);
    const std::string name = usage.substr(start, end - start);
    if (std::find(options.begin(), options.end(), name) == options.end()) options.push_back(name);
    if (usage.find('\n', line) == std::string::npos) break;
  }
  return options;
}

/// The one line a program prints for a command line it cannot take.
inline std::string CommandLineError(const std::string& program, const std::string& error) {
  return program + ": " + error + "; see --help\n";
}

}  // namespace pel
