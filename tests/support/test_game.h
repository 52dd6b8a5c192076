#pragma once
// The whole game on a headless backend: the backend with the App it drives
// and the five screens over it, and clicks aimed at an element's place on
// the screen. Nothing runs until Start().

#include "platform/ui/app.h"
#include "platform/ui/element.h"
#include "platform/ui/headless_backend.h"
#include "screens/forms.h"

template <class BackendType = ui::HeadlessBackend>
class TestGame {
 public:
  // A display of widthPixels x heightPixels layout pixels, each shown as
  // scale x scale pixels.
  explicit TestGame(int widthPixels = 1024, int heightPixels = 768, int scale = 1)
      : backend(widthPixels, heightPixels, scale), app(backend.app()), forms(app) {}
  TestGame(const TestGame&) = delete;
  TestGame& operator=(const TestGame&) = delete;

  // Program start: the WAIT screen is loaded and shown first.
  void Start() { forms.Start(); }
  // Program start, then the 2.5 s WAIT screen, so the main screen is active.
  void StartGame() {
    Start();
    backend.Advance(2500);
  }

  screens::Form111Elements& Main() { return forms.form111.E(); }

  // Centre of an element in screen twips.
  static float CentreX(const ui::Element& e) { return e.ScreenLeft() + e.Width / 2; }
  static float CentreY(const ui::Element& e) { return e.ScreenTop() + e.Height / 2; }
  // Press and release at the centre of an element (its place on the screen).
  void ClickOn(const ui::Element& e, int button = 1) { backend.Click(CentreX(e), CentreY(e), button); }
  void PressOn(const ui::Element& e, int button = 1) { backend.MouseDown(CentreX(e), CentreY(e), button); }
  void ReleaseOn(const ui::Element& e, int button = 1) { backend.MouseUp(CentreX(e), CentreY(e), button); }
  void MoveOver(const ui::Element& e) { backend.MouseMove(CentreX(e), CentreY(e)); }

  BackendType backend;
  ui::App& app;
  screens::Forms forms;
};
