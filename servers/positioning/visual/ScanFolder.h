#pragma once
// Scans: folders of camera frames with their depth, intrinsics and true poses, as a phone with a
// depth sensor or the desktop runner's --record-scan writes them ("scan.json", "gray/*.png",
// "depth/*.png"; docs/positioning.md). Maps are built from them and evaluated on them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/GrayImage.h"

namespace pel::vps_server {

/// One frame as the index lists it.
struct ScanEntry {
  /// Paths inside the scan's folder.
  std::string gray;
  std::string depth;
  int width = 0;
  int height = 0;
  double fx = 0, fy = 0, cx = 0, cy = 0;
  /// Camera (x right, y down, z along the view) to map, 4 x 4 column by column.
  std::array<double, 16> cameraToMap{};
  double seconds = 0;
};

struct ScanIndex {
  std::string folder;
  std::vector<ScanEntry> frames;
};

/// A frame with its pictures loaded.
struct ScanFrame {
  ScanEntry entry;
  GrayImage gray;
  /// Millimetres along the camera's z axis, row by row; 0 where nothing was drawn. Empty when
  /// not loaded.
  std::vector<uint16_t> depth;
};

/// The index of the scan in `folder`; nullopt with a one-line `error` when it is missing or not
/// a scan of this format (frames naming files outside the folder included).
std::optional<ScanIndex> ReadScanIndex(const std::string& folder, std::string& error);
/// Frame `i` with its gray picture and, when `withDepth`, its depth; nullopt with `error` set
/// when a picture is missing, is not of the kind the format gives or is not of the frame's size.
std::optional<ScanFrame> LoadScanFrame(const ScanIndex& scan, size_t i, bool withDepth, std::string& error);

}  // namespace pel::vps_server
