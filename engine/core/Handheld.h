#pragma once
// The phone's own features that have no other home: the vibration motor. Without a phone (the
// desktop and tests) a request is only counted.
namespace pel {

class Handheld {
 public:
  /// One short vibration of the current world's device.
  static void Vibrate();
  /// Vibrations requested in the current world so far.
  static int vibrationCount();
};

}  // namespace pel
