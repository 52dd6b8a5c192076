#pragma once
// The desktop's libraries that accessibility needs, loaded at run time only
// when it is on: the game links none of them, so that with accessibility off
// none is mapped. Each library's functions are listed once, as a list macro
// that takes the macro to apply to each name; the declarations come from
// their headers, and nothing of those headers that calls into a library
// (their casting and type-checking macros) is used.

#include <atk-bridge.h>
#include <atk/atk.h>
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <glib-object.h>
#include <glib.h>

namespace a11y {

// NOLINTBEGIN(bugprone-macro-parentheses): the argument names a function and a member, not a value
#define A11Y_FUNCTION(name) decltype(&::name) name = nullptr;
#define A11Y_FIND(name) all = Find(handle, #name, name) && all;
// NOLINTEND(bugprone-macro-parentheses)

// Finds `name` in `handle` as a function of `function`'s type.
template <typename Function>
bool Find(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

// The session bus's client library, to ask whether accessibility is on.
#define A11Y_DBUS_FUNCTIONS(F)              \
  F(dbus_error_init)                        \
  F(dbus_error_free)                        \
  F(dbus_connection_open_private)           \
  F(dbus_connection_set_exit_on_disconnect) \
  F(dbus_connection_set_watch_functions)    \
  F(dbus_connection_close)                  \
  F(dbus_connection_unref)                  \
  F(dbus_connection_send)                   \
  F(dbus_connection_pop_message)            \
  F(dbus_watch_get_unix_fd)                 \
  F(dbus_watch_get_flags)                   \
  F(dbus_watch_get_enabled)                 \
  F(dbus_watch_handle)                      \
  F(dbus_message_new_method_call)           \
  F(dbus_message_set_auto_start)            \
  F(dbus_message_append_args)               \
  F(dbus_message_unref)                     \
  F(dbus_message_get_type)                  \
  F(dbus_message_get_reply_serial)          \
  F(dbus_message_iter_init)                 \
  F(dbus_message_iter_get_arg_type)         \
  F(dbus_message_iter_recurse)              \
  F(dbus_message_iter_next)                 \
  F(dbus_message_iter_get_basic)

struct DBusLibrary {
  void* handle = nullptr;
  A11Y_DBUS_FUNCTIONS(A11Y_FUNCTION)
  // libdbus stays loaded once opened (it is, most often, already: the sound
  // server's client library uses it).
  bool Load() {
    handle = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    bool all = true;
    A11Y_DBUS_FUNCTIONS(A11Y_FIND)
    return all;
  }
};

// GLib, GObject, ATK and ATK's bridge to AT-SPI, which a screen reader reads.
#define A11Y_ATK_FUNCTIONS(F)       \
  F(g_main_context_default)         \
  F(g_main_context_acquire)         \
  F(g_main_context_prepare)         \
  F(g_main_context_query)           \
  F(g_main_context_check)           \
  F(g_main_context_dispatch)        \
  F(g_strndup)                      \
  F(g_type_register_static)         \
  F(g_type_add_interface_static)    \
  F(g_type_class_ref)               \
  F(g_object_new)                   \
  F(g_object_ref)                   \
  F(g_object_unref)                 \
  F(g_signal_emit_by_name)          \
  F(atk_object_get_type)            \
  F(atk_window_get_type)            \
  F(atk_text_get_type)              \
  F(atk_util_get_type)              \
  F(atk_object_set_name)            \
  F(atk_object_set_description)     \
  F(atk_object_set_role)            \
  F(atk_object_set_parent)          \
  F(atk_object_notify_state_change) \
  F(atk_state_set_new)              \
  F(atk_state_set_add_state)        \
  F(atk_bridge_adaptor_init)

struct AtkLibrary {
  A11Y_ATK_FUNCTIONS(A11Y_FUNCTION)
  // Opens the bridge, which brings ATK, GObject and GLib with it (a lookup
  // in it searches them too). They stay loaded: the types they register and
  // the bus they connect to live for the rest of the game.
  bool Load() {
    void* handle = dlopen("libatk-bridge-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    bool all = true;
    A11Y_ATK_FUNCTIONS(A11Y_FIND)
    return all;
  }
};

}  // namespace a11y
