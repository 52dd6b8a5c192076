#pragma once
// The accessible tree as ATK objects, which ATK's bridge shows a screen
// reader over AT-SPI: one object of the game's own GObject type for each
// object of the tree (frames also windows, the Text role also text), read
// from the tree whenever the bridge asks, and ATK's signals for each change
// the tree tells. There is one set of them in the program; ATK's root is
// its application object.

#include <unordered_map>
#include <utility>

#include "platform/atk/libraries.h"
#include "platform/ui/accessible.h"

namespace a11y {

class AtkObjects : public ui::AccessibleEvents {
 public:
  // Registers the types and ATK's root, the tree's application. `atk` and
  // `tree` outlive the objects.
  AtkObjects(AtkLibrary& atk, const ui::AccessibleTree& tree);
  AtkObjects(const AtkObjects&) = delete;
  AtkObjects& operator=(const AtkObjects&) = delete;
  ~AtkObjects() override;

  void Added(const ui::AccessibleObject& parent, int index, const ui::AccessibleObject& child) override;
  void Removed(const ui::AccessibleObject& parent, int index, const ui::AccessibleObject& child) override;
  void NameChanged(const ui::AccessibleObject& object) override;
  void DescriptionChanged(const ui::AccessibleObject& object) override;
  void StateChanged(const ui::AccessibleObject& object, std::uint32_t state, bool on) override;
  void WindowActivated(const ui::AccessibleObject& frame) override;
  void WindowDeactivated(const ui::AccessibleObject& frame) override;

  // What the types' functions read.
  AtkLibrary& Atk() const { return atk_; }
  const ui::AccessibleTree& Tree() const { return tree_; }
  AtkObject* Of(int id) const;
  AtkObject* Root() const { return Of(ui::AccessibleTree::kRoot); }

  // Whether a screen reader has begun to listen for windows since last
  // asked: ATK's bridge sends no event before one does, so the frame in
  // front is activated again for it.
  bool TakeNewListener() { return std::exchange(newListener_, false); }
  void NoteListener() { newListener_ = true; }

 private:
  AtkObject* Make(const ui::AccessibleObject& object);
  void MakeAll(const ui::AccessibleObject& object);
  void DropAll(const ui::AccessibleObject& object);

  AtkLibrary& atk_;
  const ui::AccessibleTree& tree_;
  std::unordered_map<int, AtkObject*> objects_;
  bool newListener_ = false;
};

}  // namespace a11y
