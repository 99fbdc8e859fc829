/*
 * Notes trigger contacts with the other object's tag, as in "door.Enter:Player" for label "door".
 */
#include "tests/support/Recorder.h"

#include "engine/physics/Collider.h"

namespace pel::test {

void Recorder::OnTriggerEnter(Collider& other) { Note("Enter:" + other.gameObject()->tag()); }
void Recorder::OnTriggerExit(Collider& other) { Note("Exit:" + other.gameObject()->tag()); }

}  // namespace pel::test
