/*
 * Stores a floor's map as one file, a fixed header followed by nine arrays, and uses it straight
 * from a memory mapping. WriteMapFile lays the arrays out in Section order, checksums the finished
 * image and renames it into place. MapFile::Open maps a file and hands it out only after Check has
 * tested the header, the layout and the indices and pointed the spans into the mapping. Writer and
 * reader share Header, Section and kElementBytes, so a change to one of these concerns both.
 */
#include "servers/positioning/visual/MapFile.h"

#include "servers/positioning/visual/Vocabulary.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace pel::vps_server {
namespace {

constexpr char kMagic[8] = {'P', 'E', 'L', 'V', 'M', 'A', 'P', '\n'};
// Check accepts this number alone, so a change to the header or the sections needs a new one.
constexpr uint32_t kVersion = 1;

// The order is the file's order: kElementBytes, the counts in WriteMapFile and the section number
// in Check's message follow it. Counts are of single elements, so a point adds 3 to kPoints and 32
// to kDescriptors.
enum Section { kPoints, kDescriptors, kWords, kWordStarts, kKeyframes, kObservations, kPointStarts, kPointKeyframes, kVocabulary, kSections };
constexpr std::array<size_t, kSections> kElementBytes = {4, 1, 2, 4, sizeof(KeyframeRecord), 4, 4, 4, 1};

struct Header {
  char magic[8];
  uint32_t version;
  uint32_t headerBytes;
  int64_t mapId;
  char featureType[16];
  FeatureParameters features;
  char frame[16];
  /// Elements (not bytes) in each section, and where each begins.
  uint64_t counts[kSections];
  uint64_t offsets[kSections];
  uint64_t fileBytes;
  uint64_t source;
  uint32_t checksum;
  uint32_t reserved;
};
// The struct is written byte for byte, so its size is part of the format: 88 bytes before the
// counts, 2 x 9 x 8 for counts and offsets, 24 after them.
static_assert(sizeof(Header) == 256);

// Rounds up to a multiple of 8: 257 becomes 264, and 264 stays. Sections start there so that their
// floats, integers and records can be read in place.
uint64_t Aligned(uint64_t at) { return (at + 7) & ~uint64_t{7}; }

/// CRC-32 of the file with the header's checksum field read as zero.
uint32_t Checksum(const uint8_t* bytes, size_t size) {
  // The field is cleared in a copy, since the reader's bytes are mapped read-only. The caller must
  // pass at least a whole header.
  Header header;
  std::memcpy(&header, bytes, sizeof header);
  header.checksum = 0;
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(&header), sizeof header);
  for (size_t at = sizeof header; at < size;) {
    // zlib takes the length as a 32-bit uInt, so a larger file has to be fed in pieces.
    const size_t piece = std::min<size_t>(size - at, 1u << 30);
    crc = crc32(crc, bytes + at, static_cast<uInt>(piece));
    at += piece;
  }
  return static_cast<uint32_t>(crc);
}

// Zeroes the whole field first, so the text always ends in a zero and no stray bytes enter the
// checksum. Text longer than size - 1 is cut.
void SetText(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

// strnlen stops at the field's end, so a field read from a file without a closing zero is not
// overrun.
bool SameText(const char* field, size_t size, const char* text) {
  return std::string(field, strnlen(field, size)) == text;
}

// T's size must equal kElementBytes[s], from which the section's room was reckoned.
template <class T>
void Copy(std::vector<uint8_t>& out, const Header& header, Section s, const std::vector<T>& data) {
  if (!data.empty()) std::memcpy(out.data() + header.offsets[s], data.data(), data.size() * sizeof(T));
}

bool Finite(std::span<const float> values) {
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

/// Starts that rise from 0 to `end`.
bool Ordered(std::span<const uint32_t> starts, uint64_t end) {
  // Equal neighbours are allowed and mean an empty group: {0, 2, 2, 5} with end 5 has groups of 2,
  // 0 and 3. An empty list fails, as n groups need n + 1 starts.
  if (starts.empty() || starts.front() != 0 || starts.back() != end) return false;
  for (size_t i = 1; i < starts.size(); ++i) {
    if (starts[i - 1] > starts[i]) return false;
  }
  return true;
}

}  // namespace

bool WriteMapFile(const std::string& path, const MapContents& map, std::string& error) {
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kVersion;
  header.headerBytes = sizeof(Header);
  header.mapId = map.mapId;
  SetText(header.featureType, sizeof header.featureType, kFeatureType);
  header.features = map.features;
  header.source = map.source;
  SetText(header.frame, sizeof header.frame, kFrameConvention);
  const std::array<uint64_t, kSections> counts = {map.points.size(),       map.descriptors.size(), map.words.size(),
                                                  map.wordStarts.size(),   map.keyframes.size(),   map.observations.size(),
                                                  map.pointStarts.size(),  map.pointKeyframes.size(), map.vocabulary.size()};
  uint64_t at = sizeof(Header);
  for (int s = 0; s < kSections; ++s) {
    // Aligning comes before the offset is noted, so the gap lies ahead of the section; the
    // zero-filled buffer gives it fixed bytes. The file ends right after the last element, without
    // padding.
    at = Aligned(at);
    header.counts[s] = counts[s];
    header.offsets[s] = at;
    at += counts[s] * kElementBytes[s];
  }
  header.fileBytes = at;
  std::vector<uint8_t> bytes(at, 0);
  std::memcpy(bytes.data(), &header, sizeof header);
  Copy(bytes, header, kPoints, map.points);
  Copy(bytes, header, kDescriptors, map.descriptors);
  Copy(bytes, header, kWords, map.words);
  Copy(bytes, header, kWordStarts, map.wordStarts);
  Copy(bytes, header, kKeyframes, map.keyframes);
  Copy(bytes, header, kObservations, map.observations);
  Copy(bytes, header, kPointStarts, map.pointStarts);
  Copy(bytes, header, kPointKeyframes, map.pointKeyframes);
  Copy(bytes, header, kVocabulary, map.vocabulary);
  // Comes after all the copies, since it covers every section. The header is then copied a second
  // time to bring the checksum into the image.
  header.checksum = Checksum(bytes.data(), bytes.size());
  std::memcpy(bytes.data(), &header, sizeof header);

  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out write errors while the old map at `path` is still untouched; the
    // block then closes the file before the rename.
    if (!out.flush()) {
      error = "cannot write " + temporary;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    // The message is put together first because remove overwrites `ec`.
    error = "cannot move " + temporary + " to " + path + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

std::unique_ptr<MapFile> MapFile::Open(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "map " + path + ": cannot open it (" + std::strerror(errno) + ")";
    return nullptr;
  }
  struct stat info {};
  // Made before the mapping, so its destructor unmaps the file on each later return, a failed
  // Check included.
  std::unique_ptr<MapFile> map(new MapFile());
  // An empty file is ruled out here, as mmap refuses a length of 0. The mapping stays valid once
  // the descriptor is closed.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    map->bytes_ = static_cast<size_t>(info.st_size);
    void* mapping = mmap(nullptr, map->bytes_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping != MAP_FAILED) map->mapping_ = mapping;
  }
  ::close(fd);
  if (!map->mapping_) {
    error = "map " + path + ": not a map file (empty, not a regular file or cannot be mapped)";
    return nullptr;
  }
  if (!map->Check(path, error)) return nullptr;
  return map;
}

MapFile::~MapFile() {
  if (mapping_) munmap(mapping_, bytes_);
}

bool MapFile::Check(const std::string& path, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = "map " + path + ": " + why;
    return false;
  };
  const auto* bytes = static_cast<const uint8_t*>(mapping_);
  // The tests build on each other: the size before the header is read, magic and version before
  // its fields are believed, and the stated length before the checksum, which reads the whole
  // file.
  if (bytes_ < sizeof(Header)) return fail("truncated (" + std::to_string(bytes_) + " bytes, shorter than its header)");
  Header h;
  std::memcpy(&h, bytes, sizeof h);
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return fail("not a map file (bad magic)");
  if (h.version != kVersion) return fail("map version " + std::to_string(h.version) + ", this server reads version " + std::to_string(kVersion));
  if (h.headerBytes != sizeof(Header)) return fail("bad header size");
  if (h.fileBytes > bytes_) return fail("truncated (" + std::to_string(bytes_) + " of " + std::to_string(h.fileBytes) + " bytes)");
  if (h.fileBytes < bytes_) return fail("has bytes past its end");
  if (Checksum(bytes, bytes_) != h.checksum) return fail("checksum mismatch (the file is damaged)");
  if (!SameText(h.featureType, sizeof h.featureType, kFeatureType) || h.features.descriptorBytes != kDescriptorBytes) {
    return fail("feature type \"" + std::string(h.featureType, strnlen(h.featureType, sizeof h.featureType)) + "\" is not " + kFeatureType);
  }
  uint64_t words = 1;
  // Counts the leaves, branching to the power of the levels: 32 and 3 give 32768. Words are stored
  // in 16 bits, so 65536 is the most; stopping once past it keeps the product from overflowing.
  for (int l = 0; l < h.features.vocabularyLevels && words <= 65536; ++l) words *= static_cast<uint64_t>(std::max(h.features.branching, 0));
  if (h.features.vocabularyLevels < 1 || h.features.vocabularyLevels > 4 || h.features.branching < 2 || words > 65536) {
    return fail("unsupported vocabulary shape");
  }
  if (!SameText(h.frame, sizeof h.frame, kFrameConvention)) return fail("frame convention is not \"" + std::string(kFrameConvention) + "\"");
  for (int s = 0; s < kSections; ++s) {
    // Dividing the room left avoids a product that a huge count could overflow. With 1000 bytes,
    // an offset of 400 and 4-byte elements, at most 150 fit. The offset is tested first, so the
    // subtraction cannot go below zero.
    if (h.offsets[s] % 8 != 0 || h.offsets[s] < sizeof(Header) || h.offsets[s] > h.fileBytes ||
        h.counts[s] > (h.fileBytes - h.offsets[s]) / kElementBytes[s]) {
      return fail("section " + std::to_string(s) + " lies outside the file");
    }
  }
  // kWords holds one element per point, so it gives the point count the other sections are held
  // against. Point and keyframe indices are 32-bit, hence the upper limits.
  const uint64_t points = h.counts[kWords], keyframes = h.counts[kKeyframes];
  if (h.counts[kPoints] != 3 * points || h.counts[kDescriptors] != kDescriptorBytes * points || h.counts[kWordStarts] != words + 1 ||
      h.counts[kVocabulary] != kDescriptorBytes * Vocabulary::NodeCount(h.features.branching, h.features.vocabularyLevels) ||
      h.counts[kPointStarts] != points + 1 || points > UINT32_MAX || keyframes > UINT32_MAX) {
    return fail("section sizes do not agree");
  }
  // The null pointer passed as `type` only names the element type and is never read.
  auto view = [&](Section s, auto* type) {
    using T = std::remove_pointer_t<decltype(type)>;
    return std::span<const T>(reinterpret_cast<const T*>(bytes + h.offsets[s]), h.counts[s]);
  };
  points_ = view(kPoints, static_cast<float*>(nullptr));
  descriptors_ = view(kDescriptors, static_cast<uint8_t*>(nullptr));
  words_ = view(kWords, static_cast<uint16_t*>(nullptr));
  wordStarts_ = view(kWordStarts, static_cast<uint32_t*>(nullptr));
  keyframes_ = view(kKeyframes, static_cast<KeyframeRecord*>(nullptr));
  observations_ = view(kObservations, static_cast<uint32_t*>(nullptr));
  pointStarts_ = view(kPointStarts, static_cast<uint32_t*>(nullptr));
  pointKeyframes_ = view(kPointKeyframes, static_cast<uint32_t*>(nullptr));
  vocabulary_ = view(kVocabulary, static_cast<uint8_t*>(nullptr));
  if (!Finite(points_)) return fail("a point is not a finite number");
  if (!Ordered(wordStarts_, points)) return fail("the points' words are out of order");
  // Relies on the two tests before it: there are words + 1 starts and none passes the point count,
  // so both indices stay in range.
  for (size_t w = 0; w < words; ++w) {
    for (uint32_t p = wordStarts_[w]; p < wordStarts_[w + 1]; ++p) {
      if (words_[p] != w) return fail("a point lies under another word");
    }
  }
  if (!Ordered(pointStarts_, pointKeyframes_.size())) return fail("the points' keyframes are out of order");
  for (uint32_t k : pointKeyframes_) {
    if (k >= keyframes) return fail("a point names no keyframe");
  }
  for (uint32_t p : observations_) {
    if (p >= points) return fail("an observation names no point");
  }
  for (const KeyframeRecord& k : keyframes_) {
    // Subtracting instead of adding keeps the 32-bit sum from wrapping, as 4294967295 + 2 would
    // give 1. Writing !(fx > 0) also turns away NaN, which fx <= 0 would let through.
    if (k.firstObservation > observations_.size() || k.observationCount > observations_.size() - k.firstObservation ||
        !Finite(std::span<const float>(k.cameraToMap, 12)) || !(k.fx > 0) || !(k.fy > 0) || k.width <= 0 || k.height <= 0) {
      return fail("a keyframe is out of range");
    }
  }
  mapId_ = h.mapId;
  source_ = h.source;
  features_ = h.features;
  // Element 10 is the translation's y. Map y points down, so the top camera has the smallest
  // value: heights -1.6 and -1.2 give top -1.6 and bottom -1.2. Without keyframes both are 0.
  keyframeTop_ = keyframes_.empty() ? 0 : keyframes_[0].cameraToMap[10];
  keyframeBottom_ = keyframeTop_;
  for (const KeyframeRecord& k : keyframes_) keyframeTop_ = std::min(keyframeTop_, k.cameraToMap[10]), keyframeBottom_ = std::max(keyframeBottom_, k.cameraToMap[10]);
  return true;
}

}  // namespace pel::vps_server
