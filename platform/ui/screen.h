#pragma once
// A screen of the game: a full-screen black window with a lifecycle (Load,
// Activate, Deactivate, Unload), its own events, and its elements. The
// screen object lives for the whole run and keeps the screen's variables;
// its elements exist only while it is loaded. Reaching an element of an
// unloaded screen through E() loads it hidden, as the game expects.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/bitmap.h"
#include "platform/ui/element.h"

namespace ui {

class App;
class Screen;

// The root of a loaded screen's elements. A screen's element struct derives
// from it and declares its elements as members.
class ElementSet : public Container {
 public:
  Screen* OwnerScreen() const override { return screen_; }

 private:
  friend class Screen;
  Screen* screen_ = nullptr;
};

class Screen {
 public:
  Screen(App& app, std::string name);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  virtual ~Screen();

  const std::string& Name() const { return name_; }
  App& app() const { return app_; }

  // Loads the screen if needed, shows it in front of the others and makes
  // it the active screen.
  void Show();
  // Unloads the screen: runs Unload and drops its elements. The screen's
  // variables stay. Closing an unloaded screen does nothing.
  void Close();
  // Loads the screen hidden if it is not loaded (Load runs, no Activate).
  void Load();

  bool IsLoaded() const { return elements_ != nullptr; }
  // The display, in layout pixels, as it was when the screen last loaded:
  // what its elements were laid out for.
  PixelRect LayoutRect() const { return layoutRect_; }
  bool IsShown() const { return shown_; }
  // Increases with every load, so a stale reference to an earlier load's
  // elements can be recognised.
  std::uint64_t LoadSerial() const { return loadSerial_; }

  // Draws `picture` at natural size with its top-left corner at (x, y)
  // twips on the screen's own surface, over its elements. Without
  // AutoRedraw the painting is lost when the screen is next redrawn.
  void PaintPicture(const PictureRef& picture, float x, float y);
  void ClearPaint();  // the redraw: drops what was painted (unless AutoRedraw)
  // What was painted, held only for the rows of the display that painting
  // has reached so far: PaintBounds() in the screen's layout. Transparent where
  // nothing was painted; empty before the first painting.
  const Bitmap& PaintLayer() const { return paint_; }
  const PixelRect& PaintBounds() const { return paintBounds_; }

  bool AutoRedraw = false;
  bool KeyPreview = false;

  // The loaded elements, or null. Prefer the typed E() of Form<>.
  ElementSet* Elements() const { return elements_.get(); }

  // Screen events; the defaults do nothing.
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual void Form_Deactivate() {}
  virtual void Form_Unload() {}
  virtual void Form_MouseDown(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}
  virtual void Form_MouseUp(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}
  virtual void Form_MouseMove(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}
  virtual void Form_KeyDown(int /*keyCode*/, int /*shift*/) {}
  virtual void Form_KeyUp(int /*keyCode*/, int /*shift*/) {}

 protected:
  // Creates the elements with their design-time properties and handlers.
  virtual std::unique_ptr<ElementSet> CreateElements() = 0;

 private:
  friend class App;
  App& app_;
  std::string name_;
  std::unique_ptr<ElementSet> elements_;
  bool shown_ = false;
  bool loading_ = false;
  bool unloading_ = false;
  std::uint64_t loadSerial_ = 0;
  Bitmap paint_;
  PixelRect paintBounds_;
  PixelRect layoutRect_;
};

// Typed access to a screen's element struct `Els` (derived from ElementSet).
// The screen implements Design(Els&) to set the design-time properties.
template <class Els>
class Form : public Screen {
 public:
  using Screen::Screen;
  // The elements; loads the screen hidden first if it is not loaded.
  Els& E() {
    Load();
    return static_cast<Els&>(*Elements());
  }

 protected:
  virtual void Design(Els& e) = 0;
  std::unique_ptr<ElementSet> CreateElements() override {
    auto e = std::make_unique<Els>();
    Design(*e);
    return e;
  }
};

}  // namespace ui
