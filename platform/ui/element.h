#pragma once
// The elements a screen is built from: Image, PictureBox, Label,
// GraphicalButton and Timer, with the properties and events the game uses.
// Positions and sizes are in twips (15 per pixel) and are stored as set, so a
// half twip reads back exactly. An element's events are plain callbacks that
// the screen wires to its handler members at design time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/picture.h"
#include "platform/ui/property.h"

namespace ui {

class App;
class Container;
class Screen;

// (button, shift, x, y): button bits as in keys.h, x and y in twips relative
// to the element.
using MouseHandler = std::function<void(int button, int shift, float x, float y)>;

class Element : public PropertyOwner {
 public:
  explicit Element(std::string name);
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  virtual ~Element() = default;

  const std::string& Name() const { return name_; }

  Property<float> Left{this, 0.0f};
  Property<float> Top{this, 0.0f};
  Property<float> Width{this, 0.0f};
  Property<float> Height{this, 0.0f};
  Property<bool> Visible{this, true};
  Property<std::string> ToolTipText{this, std::string()};

  MouseHandler MouseDown;
  MouseHandler MouseUp;
  MouseHandler MouseMove;
  std::function<void()> Click;

  // Where the element lies; set when its screen stacks it.
  Container* Parent() const { return parent_; }
  Screen* OwnerScreen() const;
  // Position in twips from the screen's top-left corner, through the
  // picture boxes that hold the element.
  float ScreenLeft() const;
  float ScreenTop() const;
  // True when this element and every container above it are visible.
  bool VisibleInTree() const;
  // Where the element lies in its screen's layout: its rectangle clipped by
  // the picture boxes that hold it, as drawing clips it.
  PixelRect LayoutRect() const;
  // Timers and other non-visual elements take no mouse and draw nothing.
  virtual bool IsVisual() const { return true; }
  // False where the mouse passes through to the container (a disabled button).
  virtual bool TakesMouse() const { return true; }
  // The elements this one holds, for an element that holds some (a picture box).
  virtual const Container* AsContainer() const { return nullptr; }
  // Draws the element with its container's client area at pixel (originX,
  // originY), touching no pixel outside `clip`.
  virtual void Draw(const Canvas& target, int originX, int originY, const PixelRect& clip) const;

  void OnPropertyChanging(const void* property) override;
  void OnPropertySet(const void* property, bool changed) override;

 protected:
  // The front screen when this element can be seen on it, else null.
  Screen* ShowingScreen() const;
  // Has the display redrawn where this element lies, when it can be seen.
  void Changed() const;

 private:
  friend class Container;
  std::string name_;
  Container* parent_ = nullptr;
};

// An ordered list of elements, listed top of the stacking order first.
class Container {
 public:
  virtual ~Container() = default;
  // Appends the elements, in the order given, below those already stacked.
  void Stack(std::initializer_list<Element*> elements);
  const std::vector<Element*>& Children() const { return children_; }
  virtual Screen* OwnerScreen() const = 0;
  // The picture box this container is, or null for a screen's root.
  virtual Element* ParentElement() const { return nullptr; }
  // Twips from the container's drawing origin to its children's (0, 0).
  virtual float ClientLeft() const { return 0; }
  virtual float ClientTop() const { return 0; }

 private:
  std::vector<Element*> children_;
};

// Image: shows `Picture` at its natural size. Setting a picture resizes the
// image to the picture, as a non-stretching image does.
class Image : public Element {
 public:
  using Element::Element;
  Property<PictureRef> Picture{this, nullptr};
  Property<int> BorderStyle{this, 0};  // 0 none, 1 thin frame

  void OnPropertySet(const void* property, bool changed) override;
  void Draw(const Canvas& target, int ox, int oy, const PixelRect& clip) const override;
};

// The colours of a sunken 2-pixel frame: each ring is shaded on its top and
// left edges and lit on its bottom and right edges.
struct SunkenFrame {
  std::uint32_t outerShade, outerLight, innerShade, innerLight;
  bool operator==(const SunkenFrame&) const = default;
};
inline constexpr SunkenFrame kGreySunkenFrame{0xFF808080u, 0xFFFFFFFFu, 0xFF404040u, 0xFFC0C0C0u};

// Picture box: a rectangle with a background colour, an optional picture,
// child elements and a paint surface. What PaintPicture draws lies over the
// children and is lost when the box is hidden or its screen is redrawn.
class PictureBox : public Element, public Container {
 public:
  explicit PictureBox(std::string name);
  Property<PictureRef> Picture{this, nullptr};
  Property<int> BorderStyle{this, 0};  // 0 none, 1 sunken 2-pixel frame
  Property<SunkenFrame> Frame{this, kGreySunkenFrame};
  Property<std::uint32_t> BackColor{this, 0xFF000000u};

  // Draws `picture` at natural size, top-left at (x, y) twips in the box's
  // client area. Does nothing while the box cannot be seen.
  void PaintPicture(const PictureRef& picture, float x, float y);
  void ClearPaint();
  bool HasPaint() const { return !paint_.pixels.empty(); }
  const Container* AsContainer() const override { return this; }
  // What was painted, the size of the client area (allocated at the first
  // painting, dropped by ClearPaint).
  const Bitmap& PaintLayer() const { return paint_; }

  Screen* OwnerScreen() const override { return Element::OwnerScreen(); }
  Element* ParentElement() const override { return const_cast<PictureBox*>(this); }
  float ClientLeft() const override;
  float ClientTop() const override;
  void OnPropertySet(const void* property, bool changed) override;
  void Draw(const Canvas& target, int ox, int oy, const PixelRect& clip) const override;

 private:
  Bitmap paint_;
};

// Label: transparent, draws its caption (if any) in its font and colour.
// With AutoSize the label takes the size of its caption.
class Label : public Element {
 public:
  using Element::Element;
  Property<std::string> Caption{this, std::string()};
  Property<bool> AutoSize{this, false};
  Property<std::uint32_t> ForeColor{this, 0xFF000000u};
  Property<float> FontSize{this, 8.25f};  // points
  Property<bool> FontBold{this, false};

  void OnPropertySet(const void* property, bool changed) override;
  void Draw(const Canvas& target, int ox, int oy, const PixelRect& clip) const override;

 private:
  void Fit();
};

// Graphical command button: its `Picture` centred on a raised button face.
// A disabled button shows its `DisabledPicture` instead and lets the mouse
// through to its container.
class GraphicalButton : public Element {
 public:
  using Element::Element;
  Property<PictureRef> Picture{this, nullptr};
  Property<PictureRef> DisabledPicture{this, nullptr};
  Property<bool> Enabled{this, true};

  void Draw(const Canvas& target, int ox, int oy, const PixelRect& clip) const override;
  bool TakesMouse() const override { return Enabled; }
};

// Timer: while Enabled, `Tick` runs every Interval ms, counted from when it
// was switched on or its Interval was set. Switching on a running timer
// changes nothing. An Interval of 0 never ticks.
class Timer : public Element {
 public:
  using Element::Element;
  Property<int> Interval{this, 0};
  Property<bool> Enabled{this, true};
  std::function<void()> Tick;

  bool IsVisual() const override { return false; }
  void OnPropertySet(const void* property, bool changed) override;

  // The App's schedule, read-only here: whether the timer runs, and when on
  // the backend's microsecond clock its next tick is due.
  bool Scheduled() const { return scheduled_; }
  std::int64_t DueUs() const { return dueUs_; }

 private:
  friend class App;
  std::int64_t dueUs_ = 0;
  std::uint64_t order_ = 0;  // ties between timers due at once go to the lower
  bool scheduled_ = false;
};

// An element array such as Image1(0..18): members share one handler, which
// receives the index.
template <class T>
class Array {
 public:
  // Members 0..count-1.
  Array(const std::string& name, int count) {
    for (int i = 0; i < count; ++i) Add(name, i);
  }
  // Members with the given indexes only, such as rboy1(1).
  Array(const std::string& name, std::initializer_list<int> indexes) {
    for (int i : indexes) Add(name, i);
  }
  T& operator()(int index) { return *items_.at(index); }
  const T& operator()(int index) const { return *items_.at(index); }

 private:
  void Add(const std::string& name, int index) {
    if (static_cast<int>(items_.size()) <= index) items_.resize(index + 1);
    items_[index] = std::make_unique<T>(name + "(" + std::to_string(index) + ")");
  }
  std::vector<std::unique_ptr<T>> items_;
};

// Draws a container's visible children, bottom of the stacking order first,
// with the container's client area at pixel (ox, oy), clipped to the clip.
void DrawChildren(const Container& c, const Canvas& target, int ox, int oy, const PixelRect& clip);

}  // namespace ui
