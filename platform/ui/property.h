#pragma once
// A value of an element that the game reads and writes like a field
// (`Image15.Left = x;`, `if (Image18.Visible)`), and that tells its element
// when it is set, so the App knows to redraw and timers know to restart.

#include <utility>

namespace ui {

class PropertyOwner {
 public:
  // Just before a property takes a different value, while the old one can
  // still be read (an element that moves redraws where it was).
  virtual void OnPropertyChanging(const void* /*property*/) {}
  // `changed` is false when the new value equals the old one; some owners
  // (a timer's Interval) still react to the assignment itself.
  virtual void OnPropertySet(const void* property, bool changed) = 0;

 protected:
  ~PropertyOwner() = default;
};

template <class T>
class Property {
 public:
  Property(PropertyOwner* owner, T initial) : owner_(owner), value_(std::move(initial)) {}
  Property(const Property&) = delete;

  Property& operator=(const T& v) {
    const bool changed = !(value_ == v);
    if (changed) {
      owner_->OnPropertyChanging(this);
      value_ = v;
    }
    owner_->OnPropertySet(this, changed);
    return *this;
  }
  // `a.Left = b.Left` copies the value, never the owner.
  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): `a = a` sets the value it holds, a change of nothing
  Property& operator=(const Property& other) { return *this = other.value_; }

  operator const T&() const { return value_; }
  const T& get() const { return value_; }

  friend bool operator==(const Property& a, const Property& b) { return a.value_ == b.value_; }
  friend bool operator==(const Property& a, const T& b) { return a.value_ == b; }

 private:
  PropertyOwner* owner_;
  T value_;
};

}  // namespace ui
