/*
 * Compares a description of the screen with the tree kept from the one before and reports the
 * differences as events. Show() is the way in: another frame key closes the old frame and opens a
 * new one, while the same key updates the names, children and states in place. The focus and then
 * the announcement come last, once the children are settled. All objects live in one map and refer
 * to one another by id, so a reference to one stays valid while others are added or erased. Ids
 * only count up, so the id of an object that has gone finds nothing rather than a newer object.
 */
#include "platform/ui/accessible.h"

#include <algorithm>

namespace ui {

namespace {

// The frame's own objects that say its announcements; no described key
// starts with '#'.
const char* const kNotificationKey = "#notification";
// A reader reads an announcement's object when it comes to its event, which
// may be after the next announcements: a few stay in the frame.
constexpr std::size_t kNotificationsKept = 4;

// Tests for the prefix only, since a number follows it: "#notification7" matches.
bool IsNotification(const AccessibleObject& object) { return object.key.rfind(kNotificationKey, 0) == 0; }

// Focused and active are never among the bits returned. A checked, enabled, focusable radio button
// gives 1 + 2 + 4 + 16 + 32 = 55.
std::uint32_t StatesOf(const AccessibleNode& node) {
  std::uint32_t states = accessible::kShowing;
  if (node.enabled) states |= accessible::kEnabled;
  if (node.focusable) states |= accessible::kFocusable;
  if (node.role == AccessibleRole::RadioButton) states |= accessible::kCheckable;
  if (node.checked) states |= accessible::kChecked;
  return states;
}

// The states a description sets; focus, activity and the notification's
// showing are the tree's own.
constexpr std::uint32_t kDescribedStates[] = {accessible::kShowing, accessible::kEnabled, accessible::kFocusable,
                                              accessible::kCheckable, accessible::kChecked};

}  // namespace

AccessibleTree::AccessibleTree(const std::string& applicationName) {
  AccessibleObject root;
  root.id = kRoot;
  root.role = AccessibleRole::Application;
  root.name = applicationName;
  root.states = accessible::kShowing | accessible::kEnabled;
  objects_.emplace(kRoot, std::move(root));
}

const AccessibleObject* AccessibleTree::Find(int id) const {
  const auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : &it->second;
}

int AccessibleTree::Focused() const { return focused_ >= 0 ? focused_ : frame_; }

// Builds the object and everything under it without telling any event. The caller has to put the
// returned id among the parent's children and tell of the addition, once for the whole subtree.
int AccessibleTree::Create(int parent, const AccessibleNode& node) {
  const int id = nextId_++;
  AccessibleObject object;
  object.id = id;
  object.parent = parent;
  object.key = node.key;
  object.role = node.role;
  object.name = node.name;
  object.text = node.text;
  object.states = StatesOf(node);
  objects_.emplace(id, std::move(object));
  for (const AccessibleNode& child : node.children) {
    const int childId = Create(id, child);
    At(id).children.push_back(childId);
  }
  return id;
}

void AccessibleTree::SetState(int id, std::uint32_t state, bool on, AccessibleEvents& events) {
  AccessibleObject& object = At(id);
  // A state that is already as wanted tells nothing, so callers may set states freely without
  // checking first.
  if (((object.states & state) != 0) == on) return;
  object.states = on ? object.states | state : object.states & ~state;
  events.StateChanged(object, state, on);
}

void AccessibleTree::Update(int id, const AccessibleNode& node, AccessibleEvents& events) {
  AccessibleObject& object = At(id);
  // The role and the text change without an event; only the name and the states are told.
  object.role = node.role;
  object.text = node.text;
  if (object.name != node.name) {
    object.name = node.name;
    events.NameChanged(object);
  }
  const std::uint32_t wanted = StatesOf(node);
  for (std::uint32_t state : kDescribedStates) SetState(id, state, (wanted & state) != 0, events);
  UpdateChildren(id, node.children, events);
}

// Children are matched by key in order; one that moved before another it
// followed is taken out and put in again.
void AccessibleTree::UpdateChildren(int parent, const std::vector<AccessibleNode>& nodes, AccessibleEvents& events) {
  // A copy, because Remove() below takes entries out of the parent's own list.
  const std::vector<int> old = At(parent).children;
  std::vector<int> kept(nodes.size(), -1);
  // The search goes on behind the last match, so an old object is matched once at most and the
  // kept ones stay in order. With A B C before and B A C now, B matches at 1 and A is then sought
  // from 2 on and not found; C matches. A is removed and created again under a new id, at index 1.
  std::size_t from = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (std::size_t j = from; j < old.size(); ++j) {
      if (At(old[j]).key == nodes[i].key) {
        kept[i] = old[j];
        from = j + 1;
        break;
      }
    }
  }
  for (std::size_t j = old.size(); j-- > 0;) {
    const int id = old[j];
    // Notifications are in no description, so without this test every update would remove them.
    if (!IsNotification(At(id)) && std::find(kept.begin(), kept.end(), id) == kept.end()) Remove(id, events);
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (kept[i] >= 0) {
      Update(kept[i], nodes[i], events);
      continue;
    }
    const int id = Create(parent, nodes[i]);
    std::vector<int>& children = At(parent).children;
    // By now the places before i hold the objects of nodes 0 to i - 1, so i is the right index.
    // The notifications, appended by Announce(), stay behind the described children.
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(i), id);
    events.Added(At(parent), static_cast<int>(i), At(id));
  }
}

void AccessibleTree::Remove(int id, AccessibleEvents& events) {
  AccessibleObject& parent = At(At(id).parent);
  const auto at = std::find(parent.children.begin(), parent.children.end(), id);
  // Told before anything is erased, so that the index and the object handed over are still valid.
  events.Removed(parent, static_cast<int>(at - parent.children.begin()), At(id));
  parent.children.erase(at);
  Forget(id);
}

void AccessibleTree::Forget(int id) {
  // The children go first, as the list of them is lost with the object. The focus and notification
  // ids are cleared on the way, so neither is left naming an erased object.
  for (int child : At(id).children) Forget(child);
  if (id == focused_) focused_ = -1;
  if (id == notification_) notification_ = -1;
  objects_.erase(id);
}

int AccessibleTree::FindKey(int from, const std::string& key) const {
  const AccessibleObject& object = objects_.at(from);
  // The frame's own key is passed over: a child with the same key is still found, and the frame is
  // never returned.
  if (object.key == key && from != frame_) return from;
  for (int child : object.children) {
    if (const int found = FindKey(child, key); found >= 0) return found;
  }
  return -1;
}

// The focus on `wanted`, or on the frame itself when it is -1.
void AccessibleTree::MoveFocus(int wanted, AccessibleEvents& events) {
  const int from = Focused();
  const int to = wanted >= 0 ? wanted : frame_;
  // The old focus is told off before the new one is told on. If the focused object was removed,
  // Focused() already falls back to the frame, which does not have the bit, and nothing is told
  // for it.
  if (from != to) SetState(from, accessible::kFocused, false, events);
  focused_ = wanted;
  SetState(to, accessible::kFocused, true, events);
}

void AccessibleTree::OpenFrame(const AccessibleScreen& screen, AccessibleEvents& events) {
  AccessibleNode node;
  node.key = screen.key;
  node.role = AccessibleRole::Frame;
  node.name = screen.name;
  node.children = screen.children;
  frame_ = Create(kRoot, node);
  frameKey_ = screen.key;
  // Set directly, without events, because the frame has not been told of yet; Added() then hands
  // it over complete.
  At(frame_).states |= accessible::kFocusable;
  At(frame_).description = screen.description;
  At(kRoot).children.push_back(frame_);
  events.Added(At(kRoot), static_cast<int>(At(kRoot).children.size()) - 1, At(frame_));
  SetState(frame_, accessible::kActive, true, events);
  events.WindowActivated(At(frame_));
  MoveFocus(screen.focus.empty() ? -1 : FindKey(frame_, screen.focus), events);
}

void AccessibleTree::CloseFrame(AccessibleEvents& events) {
  if (frame_ < 0) return;
  // Deactivation is told while the frame is still in the tree; Remove() then erases it with all
  // its children.
  SetState(frame_, accessible::kActive, false, events);
  events.WindowDeactivated(At(frame_));
  Remove(frame_, events);
  frame_ = -1;
  focused_ = -1;
  notification_ = -1;
  frameKey_.clear();
}

// Each announcement is an object of its own, shown once it is in the frame:
// its name never changes under a reader that comes to it late. The one
// before is no longer shown; the oldest goes.
void AccessibleTree::Announce(const std::string& text, AccessibleEvents& events) {
  AccessibleNode said;
  said.key = kNotificationKey + std::to_string(++announcements_);
  said.role = AccessibleRole::Notification;
  said.name = text;
  const int id = Create(frame_, said);
  // Taken out again so that SetState() below sees a change and tells of the showing after the
  // addition.
  At(id).states &= ~accessible::kShowing;
  std::vector<int>& children = At(frame_).children;
  children.push_back(id);
  events.Added(At(frame_), static_cast<int>(children.size()) - 1, At(id));
  SetState(id, accessible::kShowing, true, events);
  if (notification_ >= 0) SetState(notification_, accessible::kShowing, false, events);
  notification_ = id;
  std::vector<int> notes;
  for (int child : At(frame_).children) {
    if (IsNotification(At(child))) notes.push_back(child);
  }
  // One announcement adds one object, so removing one is enough: the fifth makes five notes and
  // the first goes. Notes are appended, so the front is the oldest.
  if (notes.size() > kNotificationsKept) Remove(notes.front(), events);
}

void AccessibleTree::Activate(AccessibleEvents& events) {
  if (frame_ < 0) return;
  // Told directly, not through SetState(), which would keep silent because the bits are already
  // set.
  events.StateChanged(At(frame_), accessible::kActive, true);
  events.WindowActivated(At(frame_));
  events.StateChanged(At(Focused()), accessible::kFocused, true);
}

void AccessibleTree::Show(const AccessibleScreen* screen, AccessibleEvents& events) {
  if (!screen) {
    CloseFrame(events);
    return;
  }
  if (frame_ < 0 || screen->key != frameKey_) {
    CloseFrame(events);
    OpenFrame(*screen, events);
  } else {
    AccessibleObject& frame = At(frame_);
    if (frame.name != screen->name) {
      frame.name = screen->name;
      events.NameChanged(frame);
    }
    if (frame.description != screen->description) {
      frame.description = screen->description;
      events.DescriptionChanged(frame);
    }
    UpdateChildren(frame_, screen->children, events);
    // After the children, since the focus may go to one just created. A key that is not found
    // gives -1, which puts the focus on the frame.
    MoveFocus(screen->focus.empty() ? -1 : FindKey(frame_, screen->focus), events);
  }
  // Not compared with the last announcement: the same text in the next description is said again.
  if (!screen->announcement.empty()) Announce(screen->announcement, events);
}

}  // namespace ui
