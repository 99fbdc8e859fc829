/*
 * Lets a test check the order of hooks across objects: recorders built on one log append to the
 * same vector, so positions in it show which call came first.
 */
#pragma once
// A component that writes each lifecycle call it gets, as "<label>.<Hook>", to a shared log.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace pel::test {

using EventLog = std::vector<std::string>;

class Recorder : public Behaviour<Recorder> {
 public:
  Recorder(std::shared_ptr<EventLog> log, std::string label) : log_(std::move(log)), label_(std::move(label)) {}

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnMouseDown() override { Note("OnMouseDown"); }

  void Note(const std::string& what) { log_->push_back(label_ + "." + what); }
  // Shared with the test, which can still read the OnDisable and OnDestroy entries once the
  // component is gone. It must not be null.
  std::shared_ptr<EventLog> log_;
  std::string label_;
};

}  // namespace pel::test
