#pragma once
// What a screen reader is told of the screen in front. A screen is described
// as a frame of named objects with their roles and states (AccessibleScreen);
// AccessibleTree keeps the described objects, numbered, from one description
// to the next and tells each change between two descriptions as the events a
// screen reader listens for. How they reach one is platform/atk's business.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ui {

enum class AccessibleRole : std::uint8_t {
  Application,   // the program: the tree's root
  Frame,         // the screen in front
  Panel,         // a group of objects
  PushButton,    //
  RadioButton,   // one answer of a choice, checked while chosen
  Label,         //
  Text,          // read-only text of several lines
  Notification,  // what is said aloud
};

// One object of a screen as described: its key names it among the screen's
// objects from one description to the next.
struct AccessibleNode {
  std::string key;
  AccessibleRole role = AccessibleRole::Label;
  std::string name;
  std::string text;  // a Text object's lines
  bool checked = false;
  bool enabled = true;
  bool focusable = false;
  std::vector<AccessibleNode> children;
};

// The screen in front as a frame. Another key is another frame: a screen
// that comes to the front, or loads afresh, is a new window to the reader.
struct AccessibleScreen {
  std::string key;
  std::string name;
  std::string description;  // read with the name when the frame comes to the front
  std::vector<AccessibleNode> children;
  std::string focus;         // the focused object's key; empty: the frame itself
  std::string announcement;  // to be said aloud now, or empty
};

// An object's states, as bits.
namespace accessible {
inline constexpr std::uint32_t kShowing = 1u << 0;  // shown on the display
inline constexpr std::uint32_t kEnabled = 1u << 1;
inline constexpr std::uint32_t kFocusable = 1u << 2;
inline constexpr std::uint32_t kFocused = 1u << 3;
inline constexpr std::uint32_t kCheckable = 1u << 4;
inline constexpr std::uint32_t kChecked = 1u << 5;
inline constexpr std::uint32_t kActive = 1u << 6;  // the frame in front
}  // namespace accessible

// One object of the tree, numbered for as long as it lives.
struct AccessibleObject {
  int id = 0;
  int parent = -1;  // -1: the root
  std::string key;
  AccessibleRole role = AccessibleRole::Label;
  std::string name;
  std::string description;
  std::string text;
  std::uint32_t states = 0;
  std::vector<int> children;
};

// The changes of the tree, each told once the tree shows it (a removed
// object is still there while its removal is told, and gone after).
class AccessibleEvents {
 public:
  virtual ~AccessibleEvents() = default;
  virtual void Added(const AccessibleObject& parent, int index, const AccessibleObject& child) = 0;
  virtual void Removed(const AccessibleObject& parent, int index, const AccessibleObject& child) = 0;
  virtual void NameChanged(const AccessibleObject& object) = 0;
  virtual void DescriptionChanged(const AccessibleObject& object) = 0;
  virtual void StateChanged(const AccessibleObject& object, std::uint32_t state, bool on) = 0;
  virtual void WindowActivated(const AccessibleObject& frame) = 0;
  virtual void WindowDeactivated(const AccessibleObject& frame) = 0;
};

class AccessibleTree {
 public:
  // The root, object 0, is the application of this name.
  explicit AccessibleTree(const std::string& applicationName);

  static constexpr int kRoot = 0;
  const AccessibleObject& Root() const { return objects_.at(kRoot); }
  const AccessibleObject* Find(int id) const;
  // The frame in front and its focused object (the frame itself when no
  // other has the focus), -1 when no screen is in front.
  int Frame() const { return frame_; }
  int Focused() const;
  // The object that says the last announcement aloud, in the frame in
  // front; -1 before the first.
  int Notification() const { return notification_; }

  // Brings the tree to `screen` (null: none in front), telling `events` of
  // every change: a new frame replaces the old one and is activated; within
  // the same frame, objects are matched by key, added, removed, renamed and
  // their states changed; then the focus moves, and the announcement is
  // shown by a notification of its own in the frame.
  void Show(const AccessibleScreen* screen, AccessibleEvents& events);
  // Tells the frame in front's activation and focus again, for a reader
  // that has only just begun to listen.
  void Activate(AccessibleEvents& events);

 private:
  AccessibleObject& At(int id) { return objects_.at(id); }
  int Create(int parent, const AccessibleNode& node);
  void Update(int id, const AccessibleNode& node, AccessibleEvents& events);
  void UpdateChildren(int parent, const std::vector<AccessibleNode>& nodes, AccessibleEvents& events);
  void Remove(int id, AccessibleEvents& events);
  void Forget(int id);
  void SetState(int id, std::uint32_t state, bool on, AccessibleEvents& events);
  int FindKey(int from, const std::string& key) const;
  void OpenFrame(const AccessibleScreen& screen, AccessibleEvents& events);
  void CloseFrame(AccessibleEvents& events);
  void Announce(const std::string& text, AccessibleEvents& events);
  void MoveFocus(int wanted, AccessibleEvents& events);

  std::map<int, AccessibleObject> objects_;
  int nextId_ = 1;
  int frame_ = -1;
  int focused_ = -1;  // -1: the frame
  int notification_ = -1;
  int announcements_ = 0;
  std::string frameKey_;
};

}  // namespace ui
