#include "tests/support/e2e_layout.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/ui/focus_ring.h"
#include "platform/ui/geometry.h"
#include "platform/ui/screen.h"

namespace e2e {

namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

Rect PlaceOf(const ui::Element& e);

// Where a container's children are drawn, their (0, 0) at its top-left
// corner: inside the frame of a picture box, anywhere on a screen.
Rect ClientArea(const ui::Container& c) {
  const ui::Element* box = c.ParentElement();
  if (!box) return {0, 0, 1 << 20, 1 << 20};
  const Rect r = PlaceOf(*box);
  const int border = ui::TwipsToPixels(c.ClientLeft());
  return {r.x + border, r.y + border, r.w - 2 * border, r.h - 2 * border};
}

// The layout pixels an element takes: its twips rounded as the game draws them.
Rect PlaceOf(const ui::Element& e) {
  const Rect client = e.Parent() ? ClientArea(*e.Parent()) : Rect{};
  const int x0 = ui::TwipsToPixels(e.Left), y0 = ui::TwipsToPixels(e.Top);
  const int x1 = ui::TwipsToPixels(e.Left + e.Width), y1 = ui::TwipsToPixels(e.Top + e.Height);
  return {client.x + x0, client.y + y0, x1 - x0, y1 - y0};
}

Rect Intersection(const Rect& a, const Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Where the pixels an element draws stay visible: inside every picture box
// that holds it.
Rect Clip(const ui::Element& e) {
  Rect clip{-(1 << 20), -(1 << 20), 1 << 21, 1 << 21};
  for (const ui::Container* c = e.Parent(); c && c->ParentElement(); c = c->ParentElement()->Parent()) {
    clip = Intersection(clip, ClientArea(*c));
  }
  return clip;
}

std::vector<ui::PictureRef> PicturesOf(const Look& look) {
  if (!look.pictures.empty()) return look.pictures;
  if (auto* image = dynamic_cast<const ui::Image*>(look.element)) return {image->Picture.get()};
  if (auto* button = dynamic_cast<const ui::GraphicalButton*>(look.element)) return {button->DisabledPicture.get()};
  if (auto* box = dynamic_cast<const ui::PictureBox*>(look.element)) return {box->Picture.get()};
  return {};
}

// The top-left layout pixel of a look's picture: a button centres its face
// picture, a picture box is painted on inside its frame.
Rect PictureRect(const Look& look, const ui::Picture& picture) {
  const Rect place = PlaceOf(*look.element);
  Rect r{place.x, place.y, picture.Width(), picture.Height()};
  if (dynamic_cast<const ui::GraphicalButton*>(look.element)) {
    r.x += (place.w - picture.Width()) / 2;
    r.y += (place.h - picture.Height()) / 2;
  } else if (auto* box = dynamic_cast<const ui::PictureBox*>(look.element)) {
    const Rect client = ClientArea(*box);
    r.x = client.x + ui::TwipsToPixels(look.dx);
    r.y = client.y + ui::TwipsToPixels(look.dy);
  }
  return r;
}

// The screen's elements in the order they are drawn, bottom first; a
// picture box comes before its children.
void DrawingOrder(const ui::Container& c, std::vector<const ui::Element*>& order) {
  const auto& children = c.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    order.push_back(*it);
    if (auto* box = dynamic_cast<const ui::PictureBox*>(*it)) DrawingOrder(*box, order);
  }
}

std::vector<const ui::Element*> DrawingOrder(const ui::Element& e) {
  std::vector<const ui::Element*> order;
  if (const ui::Screen* screen = e.OwnerScreen(); screen && screen->Elements()) {
    DrawingOrder(*screen->Elements(), order);
  }
  return order;
}

bool Holds(const ui::Element& box, const ui::Element& e) {
  for (const ui::Container* c = e.Parent(); c && c->ParentElement(); c = c->ParentElement()->Parent()) {
    if (c->ParentElement() == &box) return true;
  }
  return false;
}

// Which layout pixels of `area` the elements drawn after `look`'s element
// hide, in part or whole, on a display of `scale`: those under picture
// pixels of images that are not see-through, a focus ring's band, and the
// whole of boxes, buttons and captions. What is painted into a picture box
// lies over its children.
std::vector<bool> CoveredPixels(const Look& look, const Rect& area, int scale) {
  std::vector<bool> covered(static_cast<size_t>(area.w) * area.h, false);
  auto cover = [&](int px, int py) {
    if (area.Contains(px, py)) covered[static_cast<size_t>(py - area.y) * area.w + (px - area.x)] = true;
  };
  auto coverRect = [&](const Rect& r) {
    for (int y = std::max(r.y, area.y); y < std::min(r.y + r.h, area.y + area.h); ++y) {
      for (int x = std::max(r.x, area.x); x < std::min(r.x + r.w, area.x + area.w); ++x) cover(x, y);
    }
  };
  const auto order = DrawingOrder(*look.element);
  auto it = std::find(order.begin(), order.end(), look.element);
  if (it == order.end()) return covered;
  const bool painted = dynamic_cast<const ui::PictureBox*>(look.element) != nullptr;
  for (++it; it != order.end(); ++it) {
    const ui::Element& e = **it;
    if (!e.IsVisual() || !e.VisibleInTree() || (painted && Holds(*look.element, e))) continue;
    const Rect r = PlaceOf(e);
    if (auto* image = dynamic_cast<const ui::Image*>(&e)) {
      const ui::PictureRef& picture = image->Picture.get();
      if (!picture || Intersection({r.x, r.y, picture->Width(), picture->Height()}, area).w == 0) {
        continue;
      }
      const ui::PixelView& p = picture->PixelsFor(scale);
      for (int y = 0; y < p.physicalHeight; ++y) {
        for (int x = 0; x < p.physicalWidth; ++x) {
          if ((p.PhysicalAt(x, y) >> 24) != 0) cover(r.x + x / p.scale, r.y + y / p.scale);
        }
      }
    } else if (auto* label = dynamic_cast<const ui::Label*>(&e)) {
      if (!label->Caption.get().empty()) coverRect(r);
    } else if (dynamic_cast<const ui::FocusRing*>(&e)) {
      const int t = ui::FocusRing::kThickness;  // a band inside its rectangle; what it surrounds shows
      coverRect({r.x, r.y, r.w, t});
      coverRect({r.x, r.y + r.h - t, r.w, t});
      coverRect({r.x, r.y, t, r.h});
      coverRect({r.x + r.w - t, r.y, t, r.h});
    } else {
      coverRect(r);
    }
  }
  return covered;
}

std::string Hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFFu);
  return text;
}

// Compares one picture of a look with the screenshot: each of its opaque
// pixels, in the drawing the game shows at `scale` (the finer one where
// there is one), as a block of physical pixels. Empty when it is there;
// otherwise what is wrong.
std::string Compare(const Screenshot& shot, int scale, const Look& look, const ui::Picture& picture) {
  const Rect r = PictureRect(look, picture);
  const ui::PixelView& p = picture.PixelsFor(scale);
  const int block = scale / p.scale;
  const std::vector<bool> covered = CoveredPixels(look, r, scale);
  const Rect clip = Clip(*look.element);
  int opaque = 0, checked = 0, wrong = 0;
  std::string first;
  for (int y = 0; y < p.physicalHeight; ++y) {
    for (int x = 0; x < p.physicalWidth; ++x) {
      if ((p.PhysicalAt(x, y) >> 24) != 0xFF) continue;  // transparent or blended: the background shows
      ++opaque;
      const int lx = x / p.scale, ly = y / p.scale;  // in the picture's layout pixels
      const int px = r.x + lx, py = r.y + ly;
      if (covered[static_cast<size_t>(ly) * r.w + lx] || !clip.Contains(px, py)) continue;
      const int sx = r.x * scale + x * block, sy = r.y * scale + y * block;
      if (sx < 0 || sy < 0 || sx + block > shot.width || sy + block > shot.height) continue;
      ++checked;
      const std::uint32_t want = p.PhysicalAt(x, y) & 0xFFFFFFu;
      bool same = true;
      for (int b = 0; b < block && same; ++b) {
        for (int a = 0; a < block && same; ++a) same = shot.At(sx + a, sy + b) == want;
      }
      if (same) continue;
      if (++wrong == 1) {
        first = "first at screen (" + std::to_string(sx) + ", " + std::to_string(sy) + "): " + Hex(shot.At(sx, sy)) +
                " where the picture has " + Hex(want);
      }
    }
  }
  std::ostringstream out;
  out << look.element->Name() << " showing " << picture.Name() << " at layout pixel (" << r.x << ", " << r.y << ") "
      << r.w << "x" << r.h << ": ";
  if (checked == 0 || checked * 2 < opaque) {
    out << "only " << checked << " of its " << opaque << " opaque pixels can be seen";
  } else if (wrong > 0) {
    out << wrong << " of " << checked << " pixels differ, " << first;
  } else {
    return {};
  }
  return out.str();
}

}  // namespace

std::vector<Look> FrontScreen(Model& model, const std::vector<Look>& animated) {
  std::vector<Look> looks;
  const ui::Screen* screen = model.app.FrontScreen();
  if (!screen || !screen->Elements()) return looks;
  std::vector<const ui::Element*> order;
  DrawingOrder(*screen->Elements(), order);
  for (const ui::Element* e : order) {
    if (!e->VisibleInTree()) continue;
    auto* image = dynamic_cast<const ui::Image*>(e);
    auto* button = dynamic_cast<const ui::GraphicalButton*>(e);
    if ((image && image->Picture.get()) || (button && button->DisabledPicture.get())) looks.push_back({e});
  }
  for (const Look& a : animated) {
    auto same = std::find_if(looks.begin(), looks.end(), [&](const Look& l) { return l.element == a.element; });
    if (same != looks.end()) {
      *same = a;
    } else {
      looks.push_back(a);
    }
  }
  return looks;
}

::testing::AssertionResult Shows(const Screenshot& shot, int scale, const std::vector<Look>& looks) {
  if (shot.width == 0) return ::testing::AssertionFailure() << "no screenshot";
  std::vector<std::string> wrong;
  for (const Look& look : looks) {
    const std::vector<ui::PictureRef> pictures = PicturesOf(look);
    std::string firstProblem = pictures.empty() ? look.element->Name() + " has no picture to look for" : "";
    for (const ui::PictureRef& picture : pictures) {
      const std::string problem =
          picture ? Compare(shot, scale, look, *picture) : look.element->Name() + " has no picture";
      if (problem.empty()) {
        firstProblem.clear();
        break;
      }
      if (firstProblem.empty()) firstProblem = problem;
    }
    if (!firstProblem.empty()) wrong.push_back(firstProblem);
  }
  if (wrong.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << wrong.size() << " of " << looks.size() << " elements are not shown as laid out:";
  for (size_t i = 0; i < wrong.size() && i < 8; ++i) failure << "\n  " << wrong[i];
  return failure;
}

::testing::AssertionResult BlackOutside(const Screenshot& shot, int scale, const std::vector<Look>& looks) {
  if (shot.width == 0) return ::testing::AssertionFailure() << "no screenshot";
  std::vector<Rect> pictures;
  for (const Look& look : looks) {
    for (const ui::PictureRef& picture : PicturesOf(look)) {
      if (picture) pictures.push_back(PictureRect(look, *picture));
    }
  }
  int stray = 0;
  int left = shot.width, top = shot.height, right = -1, bottom = -1;  // bounds of the stray pixels
  const std::uint32_t* pixel = shot.pixels.data();
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x, ++pixel) {
      if ((*pixel & 0xFFFFFFu) == 0) continue;
      const bool laidOut = std::any_of(pictures.begin(), pictures.end(),
                                       [&](const Rect& r) { return r.Contains(x / scale, y / scale); });
      if (laidOut) continue;
      ++stray;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (stray == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << stray
                                       << " physical pixels outside the laid-out pictures are not black, from (" << left
                                       << ", " << top << ") to (" << right << ", " << bottom << ")";
}

}  // namespace e2e
