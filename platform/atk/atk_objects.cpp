/*
 * Mirrors the accessible tree as ATK objects and answers ATK's queries about them from the live
 * tree. An ATK object carries only its tree id, so the type functions go through gObjects to the
 * tree at each call and find children, states and text as they are now, while names, descriptions
 * and roles are pushed into ATK. The constructor registers the types, sets gObjects and then
 * builds the objects from the root down. After that the tree's change calls add and drop objects
 * or send ATK's signals.
 */
#include "platform/atk/atk_objects.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace a11y {

namespace {

// The one set of objects, which the types' functions read.
AtkObjects* gObjects = nullptr;

// The game's accessible object: an AtkObject that knows its tree object.
struct GameObject {
  // Must stay the first member: GObject lays an instance out with its parent type's part in front,
  // and the casts between AtkObject and GameObject rest on that.
  AtkObject parent;
  int id;
};

// Adds nothing to ATK's class, but gives RegisterTypes a size that is at least the parent type's,
// as GObject demands.
struct GameObjectClass {
  AtkObjectClass parent;
};

// Zero until RegisterTypes has run; a nonzero value also marks that it has.
GType gObjectType = 0;
GType gFrameType = 0;  // also an AtkWindow, whose activation a reader follows
GType gTextType = 0;   // also AtkText

// The tree object behind an ATK object, or null once it has gone.
const ui::AccessibleObject* TreeObjectOf(AtkObject* accessible) {
  // The bridge can hold references past the set's end, and a call through one then arrives with no
  // set to read.
  if (!gObjects) return nullptr;
  return gObjects->Tree().Find(reinterpret_cast<GameObject*>(accessible)->id);
}

gint NChildren(AtkObject* accessible) {
  const ui::AccessibleObject* object = TreeObjectOf(accessible);
  return object ? static_cast<gint>(object->children.size()) : 0;
}

// The caller owns the reference it gets, so the child gains one here beside the one objects_
// keeps; without it the caller's unref would use up the set's own. With 3 children, indexes 0 to 2
// answer and others give null.
AtkObject* RefChild(AtkObject* accessible, gint index) {
  const ui::AccessibleObject* object = TreeObjectOf(accessible);
  if (!object || index < 0 || index >= static_cast<gint>(object->children.size())) return nullptr;
  AtkObject* child = gObjects->Of(object->children[static_cast<std::size_t>(index)]);
  if (child) (gObjects->Atk().g_object_ref)(child);  // not GLib's macro of that name
  return child;
}

// Searches the parent's list of ids, so the result is the position at this moment. It is -1 when
// the object is gone, has no parent in the tree or is not in its parent's list.
gint IndexInParent(AtkObject* accessible) {
  const ui::AccessibleObject* object = TreeObjectOf(accessible);
  const ui::AccessibleObject* parent = object ? gObjects->Tree().Find(object->parent) : nullptr;
  if (!parent) return -1;
  const auto at = std::find(parent->children.begin(), parent->children.end(), object->id);
  return at == parent->children.end() ? -1 : static_cast<gint>(at - parent->children.begin());
}

// Makes a new set for each call, which the caller owns and releases.
AtkStateSet* RefStateSet(AtkObject* accessible) {
  AtkLibrary& atk = gObjects->Atk();
  AtkStateSet* set = atk.atk_state_set_new();
  const ui::AccessibleObject* object = TreeObjectOf(accessible);
  // A gone object has no state bits left to read, so defunct is the one state it reports.
  if (!object) {
    atk.atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  namespace state = ui::accessible;
  auto add = [&](std::uint32_t bit, AtkStateType type) {
    if ((object->states & bit) != 0) atk.atk_state_set_add_state(set, type);
  };
  // One bit of the tree can stand for two ATK states, as here and for kEnabled. StateChanged
  // announces the same pairs, so a change to the mapping belongs in both places.
  add(state::kShowing, ATK_STATE_SHOWING);
  add(state::kShowing, ATK_STATE_VISIBLE);
  add(state::kEnabled, ATK_STATE_ENABLED);
  add(state::kEnabled, ATK_STATE_SENSITIVE);
  add(state::kFocusable, ATK_STATE_FOCUSABLE);
  add(state::kFocused, ATK_STATE_FOCUSED);
  add(state::kCheckable, ATK_STATE_CHECKABLE);
  add(state::kChecked, ATK_STATE_CHECKED);
  add(state::kActive, ATK_STATE_ACTIVE);
  // These two follow from the role and have no bit in the tree, so no change of them is ever
  // announced.
  if (object->role == ui::AccessibleRole::Text) {
    atk.atk_state_set_add_state(set, ATK_STATE_READ_ONLY);
    atk.atk_state_set_add_state(set, ATK_STATE_MULTI_LINE);
  }
  return set;
}

// Runs when GObject first sets up the class. The frame and text types register no such function:
// GObject copies the parent's class into theirs, and these pointers come along.
void ObjectClassInit(gpointer type, gpointer) {
  auto* klass = static_cast<AtkObjectClass*>(type);
  klass->get_n_children = NChildren;
  klass->ref_child = RefChild;
  klass->get_index_in_parent = IndexInParent;
  klass->ref_state_set = RefStateSet;
}

// No tree id is known while g_object_new runs; Make writes the real one directly after it.
void ObjectInit(GTypeInstance* instance, gpointer) { reinterpret_cast<GameObject*>(instance)->id = -1; }

// --- text ---------------------------------------------------------------------

// The text of a Text object; the game's texts are ASCII, so a character is a byte.
std::string TextOf(AtkText* text) {
  const ui::AccessibleObject* object = TreeObjectOf(reinterpret_cast<AtkObject*>(text));
  return object ? object->text : std::string();
}

// A range of byte offsets with `end` just past the last byte, so equal values mean an empty range.
struct Span {
  gint start = 0;
  gint end = 0;
};

enum class Unit { Character, Word, Line };

// The character, word (with the blanks after it) or line (with its line
// break) at `offset`.
Span SpanAt(const std::string& text, gint offset, Unit unit) {
  const auto size = static_cast<gint>(text.size());
  // An offset at or past the end becomes `size`, for which a character is the empty span at the
  // end.
  offset = std::clamp(offset, 0, size);
  if (unit == Unit::Character) return {offset, std::min(offset + 1, size)};
  auto at = [&](gint i) { return text[static_cast<std::size_t>(i)]; };
  const bool line = unit == Unit::Line;
  // A line ends only at a line break, a word at a blank as well.
  auto stop = [&](gint i) { return at(i) == '\n' || (!line && at(i) == ' '); };
  Span span{offset, offset};
  while (span.start > 0 && !stop(span.start - 1)) --span.start;
  while (span.end < size && !stop(span.end)) ++span.end;
  // The last line may end with the text and have no break to take in.
  if (line && span.end < size) ++span.end;
  while (!line && span.end < size && stop(span.end)) ++span.end;
  return span;
}

// The copy comes from GLib's allocator because ATK's caller frees it with g_free. Either of
// `start` and `end` may be null when the caller does not want the range.
gchar* Copy(const std::string& text, Span span, gint* start, gint* end) {
  if (start) *start = span.start;
  if (end) *end = span.end;
  return gObjects->Atk().g_strndup(text.data() + span.start, static_cast<gsize>(span.end - span.start));
}

// A negative `end` stands for the end of the text. With 10 characters, 4 and -1 give 4 to 10,
// while 8 and 3 give an empty string, because `end` is never let below `start`.
gchar* GetText(AtkText* text, gint start, gint end) {
  const std::string all = TextOf(text);
  const auto size = static_cast<gint>(all.size());
  start = std::clamp(start, 0, size);
  end = end < 0 ? size : std::clamp(end, start, size);
  return Copy(all, {start, end}, nullptr, nullptr);
}

gint CharacterCount(AtkText* text) { return static_cast<gint>(TextOf(text).size()); }

// No caret is tracked for these texts, so the answer is constant.
gint CaretOffset(AtkText*) { return 0; }

// The cast to unsigned char keeps a byte above 127 from being sign-extended into a huge code
// point. An offset outside the text gives 0.
gunichar CharacterAt(AtkText* text, gint offset) {
  const std::string all = TextOf(text);
  return offset >= 0 && offset < static_cast<gint>(all.size()) ? static_cast<unsigned char>(all[offset]) : 0;
}

// Sentence and paragraph granularities have no unit of their own and are answered with the line.
gchar* StringAt(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
  const Unit unit = granularity == ATK_TEXT_GRANULARITY_CHAR   ? Unit::Character
                    : granularity == ATK_TEXT_GRANULARITY_WORD ? Unit::Word
                                                               : Unit::Line;
  const std::string all = TextOf(text);
  return Copy(all, SpanAt(all, offset, unit), start, end);
}

// Word start and word end give the same span here, and the line and sentence boundaries all give
// the line.
gchar* TextAt(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  const Unit unit = boundary == ATK_TEXT_BOUNDARY_CHAR ? Unit::Character
                    : boundary == ATK_TEXT_BOUNDARY_WORD_START || boundary == ATK_TEXT_BOUNDARY_WORD_END ? Unit::Word
                                                                                                         : Unit::Line;
  const std::string all = TextOf(text);
  return Copy(all, SpanAt(all, offset, unit), start, end);
}

// Fills the AtkText interface for gTextType; the members not set here stay as ATK leaves them.
void TextInit(gpointer type, gpointer) {
  auto* iface = static_cast<AtkTextIface*>(type);
  iface->get_text = GetText;
  iface->get_character_count = CharacterCount;
  iface->get_caret_offset = CaretOffset;
  iface->get_character_at_offset = CharacterAt;
  iface->get_string_at_offset = StringAt;
  iface->get_text_at_offset = TextAt;
}

// --- ATK's root ---------------------------------------------------------------

// ATK's own way to add a listener, which the bridge calls once a screen
// reader listens for windows.
guint (*gAddListener)(GSignalEmissionHook listener, const gchar* eventType) = nullptr;

// Stands in for ATK's own function and passes each request on to it. Only a listener that was
// really added, with a nonzero id, and that asks for window activation is noted, for
// TakeNewListener to report later.
guint AddListener(GSignalEmissionHook listener, const gchar* eventType) {
  const guint added = gAddListener ? gAddListener(listener, eventType) : 0;
  if (added != 0 && gObjects && std::string_view(eventType) == "Atk:AtkWindow:activate") gObjects->NoteListener();
  return added;
}

AtkObject* UtilRoot() { return gObjects ? gObjects->Root() : nullptr; }
// The program is its own toolkit, named as the application is.
const gchar* ToolkitName() { return gObjects ? gObjects->Tree().Root().name.c_str() : ""; }
const gchar* ToolkitVersion() { return "1"; }

// With no default case, a compiler that checks switches over enums can point out a role that lacks
// a line here.
AtkRole RoleOf(ui::AccessibleRole role) {
  switch (role) {
    case ui::AccessibleRole::Application:
      return ATK_ROLE_APPLICATION;
    case ui::AccessibleRole::Frame:
      return ATK_ROLE_FRAME;
    case ui::AccessibleRole::Panel:
      return ATK_ROLE_PANEL;
    case ui::AccessibleRole::PushButton:
      return ATK_ROLE_PUSH_BUTTON;
    case ui::AccessibleRole::RadioButton:
      return ATK_ROLE_RADIO_BUTTON;
    case ui::AccessibleRole::Label:
      return ATK_ROLE_LABEL;
    case ui::AccessibleRole::Text:
      return ATK_ROLE_TEXT;
    case ui::AccessibleRole::Notification:
      return ATK_ROLE_NOTIFICATION;
  }
  return ATK_ROLE_UNKNOWN;
}

// Runs its body once in the process, however many sets are made. Static types cannot be registered
// again, and a second pass would store AddListener in gAddListener, which would then call itself
// without end.
void RegisterTypes(AtkLibrary& atk) {
  if (gObjectType) return;
  GTypeInfo info{};
  info.class_size = sizeof(GameObjectClass);
  info.class_init = ObjectClassInit;
  info.instance_size = sizeof(GameObject);
  info.instance_init = ObjectInit;
  gObjectType = atk.g_type_register_static(atk.atk_object_get_type(), "TicTacToeAccessible", &info, GTypeFlags{});
  // No init functions: the frame and text types take theirs from gObjectType, and their sizes may
  // not be smaller than its sizes.
  GTypeInfo same{};
  same.class_size = sizeof(GameObjectClass);
  same.instance_size = sizeof(GameObject);
  gFrameType = atk.g_type_register_static(gObjectType, "TicTacToeFrame", &same, GTypeFlags{});
  // Left empty, since AtkWindow brings signals and no functions to fill in.
  const GInterfaceInfo window{};
  atk.g_type_add_interface_static(gFrameType, atk.atk_window_get_type(), &window);
  gTextType = atk.g_type_register_static(gObjectType, "TicTacToeText", &same, GTypeFlags{});
  const GInterfaceInfo text{TextInit, nullptr, nullptr};
  atk.g_type_add_interface_static(gTextType, atk.atk_text_get_type(), &text);
  // ATK's root and toolkit are the program's to give; the class stays referenced.
  auto* util = static_cast<AtkUtilClass*>(atk.g_type_class_ref(atk.atk_util_get_type()));
  util->get_root = UtilRoot;
  util->get_toolkit_name = ToolkitName;
  util->get_toolkit_version = ToolkitVersion;
  // ATK's function has to be saved before the next line replaces it.
  gAddListener = util->add_global_event_listener;
  util->add_global_event_listener = AddListener;
}

}  // namespace

// The order matters: Make needs the registered types, and a listener that ATK notifies while an
// object is being set up can query it at once, which goes through gObjects.
AtkObjects::AtkObjects(AtkLibrary& atk, const ui::AccessibleTree& tree) : atk_(atk), tree_(tree) {
  RegisterTypes(atk_);
  gObjects = this;
  MakeAll(tree_.Root());
}

// gObjects goes first, so that TreeObjectOf and UtilRoot give null during the unrefs and after
// them. Each unref gives up only the set's own reference; an object held elsewhere lives on.
AtkObjects::~AtkObjects() {
  gObjects = nullptr;
  for (auto& [id, object] : objects_) atk_.g_object_unref(object);
}

// The pointer is borrowed: no reference is added, and it holds only as long as the object stays in
// objects_.
AtkObject* AtkObjects::Of(int id) const {
  const auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second;
}

// The role picks the type because the interfaces hang on the type and cannot be given to a single
// object.
AtkObject* AtkObjects::Make(const ui::AccessibleObject& object) {
  const GType type = object.role == ui::AccessibleRole::Frame  ? gFrameType
                     : object.role == ui::AccessibleRole::Text ? gTextType
                                                               : gObjectType;
  auto* accessible = static_cast<AtkObject*>(atk_.g_object_new(type, nullptr));
  // Set before the calls below, which can notify listeners that look the object up in the tree.
  reinterpret_cast<GameObject*>(accessible)->id = object.id;
  // The map takes over the reference g_object_new returned, which DropAll or the destructor gives
  // back.
  objects_[object.id] = accessible;
  atk_.atk_object_set_role(accessible, RoleOf(object.role));
  atk_.atk_object_set_name(accessible, object.name.c_str());
  if (!object.description.empty()) atk_.atk_object_set_description(accessible, object.description.c_str());
  // Works only when the parent has been made already; an object whose parent has no ATK object is
  // left without one.
  if (AtkObject* parent = Of(object.parent)) atk_.atk_object_set_parent(accessible, parent);
  return accessible;
}

// Goes parent first, so that Make finds each child's parent in objects_. The ids in `children`
// must all be in the tree, as the result of Find is used unchecked.
void AtkObjects::MakeAll(const ui::AccessibleObject& object) {
  Make(object);
  for (int child : object.children) MakeAll(*tree_.Find(child));
}

// The objects of a removed part of the tree answer as gone from now on; the
// bridge may hold some a while longer.
void AtkObjects::DropAll(const ui::AccessibleObject& object) {
  // The children are looked up in the tree, so the removed part must still be findable there while
  // Removed runs.
  for (int child : object.children) DropAll(*tree_.Find(child));
  if (AtkObject* accessible = Of(object.id)) {
    // Leaves the map before the unref, which may free the object, so that Of cannot return a dead
    // pointer.
    objects_.erase(object.id);
    atk_.g_object_unref(accessible);
  }
}

// The whole new part is built before the signal, which carries the child's ATK object. One signal
// is sent, for the top of that part, and none for the objects below it.
void AtkObjects::Added(const ui::AccessibleObject& parent, int index, const ui::AccessibleObject& child) {
  MakeAll(child);
  atk_.g_signal_emit_by_name(Of(parent.id), "children-changed::add", static_cast<guint>(index),
                             static_cast<gpointer>(Of(child.id)));
}

// The reverse order of Added: the signal needs the child's ATK object, which DropAll takes out of
// the map.
void AtkObjects::Removed(const ui::AccessibleObject& parent, int index, const ui::AccessibleObject& child) {
  atk_.g_signal_emit_by_name(Of(parent.id), "children-changed::remove", static_cast<guint>(index),
                             static_cast<gpointer>(Of(child.id)));
  DropAll(child);
}

// ATK itself notifies listeners of the new name when it is set.
void AtkObjects::NameChanged(const ui::AccessibleObject& object) {
  if (AtkObject* accessible = Of(object.id)) atk_.atk_object_set_name(accessible, object.name.c_str());
}

// An empty description is passed on too, unlike in Make, since it must replace the earlier one.
void AtkObjects::DescriptionChanged(const ui::AccessibleObject& object) {
  if (AtkObject* accessible = Of(object.id)) atk_.atk_object_set_description(accessible, object.description.c_str());
}

// `state` has to be a single bit: the switch compares the whole value, so two bits joined would
// match no case and tell nothing.
void AtkObjects::StateChanged(const ui::AccessibleObject& object, std::uint32_t state, bool on) {
  AtkObject* accessible = Of(object.id);
  if (!accessible) return;
  namespace bits = ui::accessible;
  auto tell = [&](AtkStateType type) { atk_.atk_object_notify_state_change(accessible, type, on ? TRUE : FALSE); };
  switch (state) {
    case bits::kShowing:
      tell(ATK_STATE_VISIBLE);
      tell(ATK_STATE_SHOWING);
      break;
    case bits::kEnabled:
      tell(ATK_STATE_ENABLED);
      tell(ATK_STATE_SENSITIVE);
      break;
    case bits::kFocusable:
      tell(ATK_STATE_FOCUSABLE);
      break;
    case bits::kFocused:
      tell(ATK_STATE_FOCUSED);
      break;
    case bits::kCheckable:
      tell(ATK_STATE_CHECKABLE);
      break;
    case bits::kChecked:
      tell(ATK_STATE_CHECKED);
      break;
    case bits::kActive:
      tell(ATK_STATE_ACTIVE);
      break;
    default:
      break;
  }
}

// The signal belongs to AtkWindow, so `frame` must have the Frame role, whose type has that
// interface.
void AtkObjects::WindowActivated(const ui::AccessibleObject& frame) {
  if (AtkObject* accessible = Of(frame.id)) atk_.g_signal_emit_by_name(accessible, "activate");
}

void AtkObjects::WindowDeactivated(const ui::AccessibleObject& frame) {
  if (AtkObject* accessible = Of(frame.id)) atk_.g_signal_emit_by_name(accessible, "deactivate");
}

}  // namespace a11y
