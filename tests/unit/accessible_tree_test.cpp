// The accessible tree: a screen's objects matched by key from one
// description to the next, and each change told as the events a screen
// reader listens for, in the order it needs them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/accessible.h"

namespace {

using ui::AccessibleNode;
using ui::AccessibleRole;
using ui::AccessibleScreen;

// Every event told, one line each, objects by key (the root by its name).
class Recorder : public ui::AccessibleEvents {
 public:
  // Events land here in the order the tree tells them, so comparing the whole vector checks order
  // and number as well as wording. The tests clear it between two Show calls to look at one change
  // alone.
  std::vector<std::string> told;

  void Added(const ui::AccessibleObject& parent, int index, const ui::AccessibleObject& child) override {
    told.push_back("add " + Of(child) + " to " + Of(parent) + " at " + std::to_string(index));
  }
  void Removed(const ui::AccessibleObject& parent, int index, const ui::AccessibleObject& child) override {
    told.push_back("remove " + Of(child) + " from " + Of(parent) + " at " + std::to_string(index));
  }
  void NameChanged(const ui::AccessibleObject& object) override {
    told.push_back(Of(object) + " named " + object.name);
  }
  void DescriptionChanged(const ui::AccessibleObject& object) override {
    told.push_back(Of(object) + " described " + object.description);
  }
  // Takes one state bit per call. The bits are compared for equality, not masked, so two states
  // told in a single call would log as "?" and fail the case that expects them by name.
  void StateChanged(const ui::AccessibleObject& object, std::uint32_t state, bool on) override {
    namespace s = ui::accessible;
    const char* name = state == s::kShowing     ? "showing"
                       : state == s::kEnabled   ? "enabled"
                       : state == s::kFocusable ? "focusable"
                       : state == s::kFocused   ? "focused"
                       : state == s::kCheckable ? "checkable"
                       : state == s::kChecked   ? "checked"
                       : state == s::kActive    ? "active"
                                                : "?";
    told.push_back(Of(object) + " " + name + (on ? " on" : " off"));
  }
  void WindowActivated(const ui::AccessibleObject& frame) override { told.push_back("activate " + Of(frame)); }
  void WindowDeactivated(const ui::AccessibleObject& frame) override { told.push_back("deactivate " + Of(frame)); }

 private:
  // The root carries no key, so its name, "application" in these tests, stands in. Notifications
  // do have keys, numbered by the tree, which is how the expected lists can tell "#notification1"
  // from "#notification2".
  static std::string Of(const ui::AccessibleObject& object) { return object.key.empty() ? object.name : object.key; }
};

// With no name given the key doubles as the name, so a case about renaming passes a name in one of
// its two screens and leaves it out of the other. Focusable follows the role: a radio button,
// label or panel built here is not focusable, which the state checks further down depend on.
AccessibleNode Node(const std::string& key, AccessibleRole role = AccessibleRole::PushButton,
                    const std::string& name = "") {
  AccessibleNode node;
  node.key = key;
  node.role = role;
  node.name = name.empty() ? key : name;
  node.focusable = role == AccessibleRole::PushButton;
  return node;
}

// Works on its own copy, so the node passed in stays unchecked and can be built inline within a
// screen.
AccessibleNode Checked(AccessibleNode node) {
  node.checked = true;
  return node;
}

// Replaces whatever children the node had; it does not append to them.
AccessibleNode With(AccessibleNode node, std::vector<AccessibleNode> children) {
  node.children = std::move(children);
  return node;
}

// The name is derived from the key, "ask" giving "ask screen", so a mix-up of the two shows. An
// empty focus names no object, and the cases then expect the focus on the frame itself.
AccessibleScreen Screen(const std::string& key, std::vector<AccessibleNode> children, const std::string& focus = "",
                        const std::string& announcement = "") {
  AccessibleScreen screen;
  screen.key = key;
  screen.name = key + " screen";
  screen.children = std::move(children);
  screen.focus = focus;
  screen.announcement = announcement;
  return screen;
}

struct Case {
  const char* what;
  std::vector<AccessibleScreen> before;  // shown first; their events are not looked at
  // Points at a screen that must outlive the case; the cases use screens declared ahead of the
  // table.
  const AccessibleScreen* after;         // null: no screen in front
  std::vector<std::string> told;
};

// The starting point of most cases. Its children sit at 0, 1 and 2, so the first notification is
// expected at index 3.
const AccessibleScreen kAsk = Screen("ask", {Node("question", AccessibleRole::Label), Node("yes"), Node("no")}, "yes");

TEST(AccessibleTreeTest, TellsEachChangeInOrder) {
  // The focus is left empty here because "yes" is gone. No "yes focused off" is expected: the
  // removal already tells the reader that the object went.
  const AccessibleScreen renamed = Screen("ask", {Node("question", AccessibleRole::Label, "REALLY?"), Node("no")});
  // Same keys, new order. Taking out "yes" leaves question and no, already in the right order, so
  // one removal at 1 and one addition at 2 are enough.
  const AccessibleScreen swapped = Screen("ask", {Node("question", AccessibleRole::Label), Node("no"), Node("yes")});
  const AccessibleScreen noFocus = Screen("ask", {Node("question", AccessibleRole::Label), Node("yes"), Node("no")});
  const AccessibleScreen focusNo =
      Screen("ask", {Node("question", AccessibleRole::Label), Node("yes"), Node("no")}, "no");
  const AccessibleScreen said = Screen("ask", kAsk.children, "yes", "Not your turn.");
  const AccessibleScreen saidAgain = Screen("ask", kAsk.children, "yes", "Cross centre.");
  const AccessibleScreen board =
      Screen("game", {With(Node("crosses", AccessibleRole::Panel),
                           {Node("crosses.1", AccessibleRole::PushButton, "top left: empty")})});
  // Shares the keys "game" and "crosses.1" with the board before it, so the cell is expected to be
  // renamed in place instead of replaced. The new radio button arrives already checked, and its
  // addition is expected to cover that: no separate "checked on".
  const AccessibleScreen played = Screen(
      "game",
      {With(Node("crosses", AccessibleRole::Panel), {Node("crosses.1", AccessibleRole::PushButton, "top left: cross")}),
       Checked(Node("two", AccessibleRole::RadioButton))},
      "crosses.1");
  const AccessibleScreen choice = Screen("game", {Node("two", AccessibleRole::RadioButton)});
  const AccessibleScreen chosen = Screen("game", {Checked(Node("two", AccessibleRole::RadioButton))});
  // In the case where the oldest goes, the four announcements shown before hold indexes 3 to 6.
  // The fifth is added at 7, and only then is the first removed from 3, leaving four.
  const Case cases[] = {
      {"the first screen: a frame added to the application, activated, its focus told",
       {},
       &kAsk,
       {"add ask to application at 0", "ask active on", "activate ask", "yes focused on"}},
      {"an object renamed, one gone; the focused one gone with it",
       {kAsk},
       &renamed,
       {"remove yes from ask at 1", "question named REALLY?", "ask focused on"}},
      {"an object that moved before one it followed is taken out and put in again",
       {kAsk},
       &swapped,
       {"remove yes from ask at 1", "add yes to ask at 2", "ask focused on"}},
      {"the focus back on the frame", {kAsk}, &noFocus, {"yes focused off", "ask focused on"}},
      {"the focus moves", {kAsk}, &focusNo, {"yes focused off", "no focused on"}},
      {"an announcement: a notification of its own added to the frame, then shown",
       {kAsk},
       &said,
       {"add #notification1 to ask at 3", "#notification1 showing on"}},
      {"the next one: another, shown; the one before no longer",
       {kAsk, said},
       &saidAgain,
       {"add #notification2 to ask at 4", "#notification2 showing on", "#notification1 showing off"}},
      {"a few are kept, then the oldest goes",
       {kAsk, said, saidAgain, said, saidAgain},
       &said,
       {"add #notification5 to ask at 7", "#notification5 showing on", "#notification4 showing off",
        "remove #notification1 from ask at 3"}},
      {"another screen: the old frame deactivated and removed, the new one added, activated and focused",
       {kAsk},
       &board,
       {"ask active off", "deactivate ask", "remove ask from application at 0", "add game to application at 0",
        "game active on", "activate game", "game focused on"}},
      {"an object inside another renamed, one added, the focus on it",
       {board},
       &played,
       {"crosses.1 named top left: cross", "add two to game at 1", "game focused off", "crosses.1 focused on"}},
      {"a choice checked", {choice}, &chosen, {"two checked on"}},
      {"no screen in front", {kAsk}, nullptr, {"ask active off", "deactivate ask", "remove ask from application at 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tree for each case, so notification numbers start at 1 again and nothing shown in one
    // case reaches the next.
    ui::AccessibleTree tree("application");
    Recorder recorder;
    for (const AccessibleScreen& screen : c.before) tree.Show(&screen, recorder);
    // Without this, the events of the screens in `before` would lead the list, starting with "add
    // ask to application at 0".
    recorder.told.clear();
    tree.Show(c.after, recorder);
    EXPECT_EQ(recorder.told, c.told);
  }
}

// What a reader asks for when it reads the tree: each object's parent, its
// children in order, its states; the notification last in the frame.
TEST(AccessibleTreeTest, HoldsTheScreenAsDescribed) {
  ui::AccessibleTree tree("application");
  Recorder recorder;
  const AccessibleScreen game =
      Screen("game",
             {Checked(Node("one", AccessibleRole::RadioButton)),
              With(Node("crosses", AccessibleRole::Panel), {Node("crosses.1"), Node("crosses.2")})},
             "crosses.2");
  tree.Show(&game, recorder);
  // This pointer, and the reference to the second cell below, are read again after later Show
  // calls. The test therefore relies on an object staying at its address for as long as its key
  // stays on the screen.
  const ui::AccessibleObject* frame = tree.Find(tree.Frame());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(tree.Root().children, std::vector<int>{frame->id});
  EXPECT_EQ(frame->name, "game screen");
  EXPECT_EQ(frame->role, AccessibleRole::Frame);
  ASSERT_EQ(frame->children.size(), 2u);
  EXPECT_EQ(tree.Notification(), -1) << "nothing said yet";
  namespace s = ui::accessible;
  // Compared as a whole, so an extra state fails too: the frame must not count as focused while
  // one of its cells is.
  EXPECT_EQ(frame->states, s::kShowing | s::kEnabled | s::kFocusable | s::kActive) << "its focus on a cell";
  const ui::AccessibleObject& one = *tree.Find(frame->children[0]);
  EXPECT_EQ(one.states, s::kShowing | s::kEnabled | s::kCheckable | s::kChecked);
  const ui::AccessibleObject& crosses = *tree.Find(frame->children[1]);
  ASSERT_EQ(crosses.children.size(), 2u);
  const ui::AccessibleObject& second = *tree.Find(crosses.children[1]);
  EXPECT_EQ(second.parent, crosses.id);
  EXPECT_EQ(second.states, s::kShowing | s::kEnabled | s::kFocusable | s::kFocused);
  EXPECT_EQ(tree.Focused(), second.id);

  // An announcement: the last of the frame's objects, shown; the described
  // objects before it whatever comes and goes.
  AccessibleScreen said = game;
  said.announcement = "Cross top centre.";
  // Despite its key, this goes directly into the frame, not into the panel. The frame then holds
  // one, crosses, crosses.3 and the notification, in that order.
  said.children.push_back(Node("crosses.3"));
  tree.Show(&said, recorder);
  ASSERT_EQ(frame->children.size(), 4u);
  EXPECT_EQ(frame->children.back(), tree.Notification());
  EXPECT_EQ(tree.Find(frame->children[2])->key, "crosses.3");
  const ui::AccessibleObject& notification = *tree.Find(tree.Notification());
  EXPECT_EQ(notification.role, AccessibleRole::Notification);
  EXPECT_EQ(notification.name, "Cross top centre.");
  EXPECT_EQ(notification.states, s::kShowing | s::kEnabled);
  // An empty announcement adds no notification and does not take the last one away, hence three
  // children: one, crosses and the notification.
  tree.Show(&game, recorder);
  EXPECT_EQ(frame->children.size(), 3u) << "crosses.3 gone, the notification kept";

  // Told again for a reader that has just begun to listen; nothing changes.
  recorder.told.clear();
  tree.Activate(recorder);
  EXPECT_EQ(recorder.told, (std::vector<std::string>{"game active on", "activate game", "crosses.2 focused on"}));
  EXPECT_EQ(second.states & s::kFocused, s::kFocused);

  // Copied out first, because the object behind the reference goes away with its frame in the next
  // call and must not be read after it.
  const int secondId = second.id;
  tree.Show(nullptr, recorder);
  EXPECT_EQ(tree.Find(secondId), nullptr) << "gone with its frame";
  EXPECT_EQ(tree.Frame(), -1);
  EXPECT_TRUE(tree.Root().children.empty());
}

}  // namespace
