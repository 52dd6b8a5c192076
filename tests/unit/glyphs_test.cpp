// The game carries glyphs only for the characters its texts show
// (assets/fonts/characters.txt, baked by tools/fontbake). Every caption and
// tooltip of every screen, at every display scale, must find its glyphs, and
// no character is baked that no text shows.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/element.h"
#include "platform/ui/text.h"
#include "platform/ui/utf8.h"
#include "tests/support/test_game.h"

namespace {

struct ShownText {
  std::string where;  // e.g. "About.Label1 caption"
  std::string text;
  float points;
  bool bold;

  auto operator<=>(const ShownText&) const = default;
};

void Collect(const ui::Container& elements, const std::string& screen, std::set<ShownText>& out) {
  for (const ui::Element* e : elements.Children()) {
    const std::string where = screen + "." + e->Name();
    if (!e->ToolTipText.get().empty()) {
      out.insert({where + " tooltip", e->ToolTipText, ui::App::kTooltipPoints, false});
    }
    if (const auto* label = dynamic_cast<const ui::Label*>(e); label && !label->Caption.get().empty()) {
      out.insert({where + " caption", label->Caption, label->FontSize, label->FontBold});
    }
    if (const ui::Container* inner = e->AsContainer()) Collect(*inner, screen, out);
  }
}

// The texts of every screen, each screen loaded in turn on a display at
// `scale`, the credit line included (a click on the credit hot spot sets it).
std::set<ShownText> TextsOfEveryScreen(int scale, std::set<std::string>& screensSeen) {
  TestGame<> game(1024, 768, scale);
  std::set<ShownText> texts;
  auto collectLoaded = [&] {
    screens::Forms& f = game.forms;
    for (const ui::Screen* screen :
         std::initializer_list<const ui::Screen*>{&f.form1, &f.form111, &f.form2, &f.form3, &f.about}) {
      if (!screen->IsLoaded()) continue;
      screensSeen.insert(screen->Name());
      Collect(*screen->Elements(), screen->Name(), texts);
    }
  };
  game.Start();
  collectLoaded();
  game.backend.Advance(2500);
  collectLoaded();
  game.ClickOn(game.Main().Image17);
  collectLoaded();
  game.forms.form2.Show();
  collectLoaded();
  game.forms.form3.Show();
  collectLoaded();
  game.forms.about.Show();
  collectLoaded();
  return texts;
}

TEST(BakedGlyphsTest, EveryTextOfEveryScreenHasItsGlyphsAtEveryScale) {
  for (int scale = 1; scale <= 5; ++scale) {
    std::set<std::string> screensSeen;
    const std::set<ShownText> texts = TextsOfEveryScreen(scale, screensSeen);
    EXPECT_EQ(screensSeen, (std::set<std::string>{"Form1", "Form111", "Form2", "Form3", "About"}));
    EXPECT_GE(texts.size(), 7u) << "the walk missed texts the game shows";
    for (const ShownText& t : texts) {
      std::string missing;
      for (char32_t c : ui::MissingGlyphs(t.text, t.points, t.bold, scale)) {
        char code[16];
        std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c));
        missing += code;
      }
      EXPECT_EQ(missing, "") << t.where << " \"" << t.text << "\" at scale " << scale
                             << ": add the characters to assets/fonts/characters.txt";
    }
  }
}

// The baked faces hold the characters of the texts of their weight, and no
// other: a character nothing shows only makes the program larger.
TEST(BakedGlyphsTest, BakesNoCharacterThatNoTextShows) {
  std::set<std::string> screensSeen;
  const std::set<ShownText> texts = TextsOfEveryScreen(1, screensSeen);
  for (const ui::baked::Face& face : ui::BakedFaces()) {
    for (const ui::baked::Glyph& glyph : face.glyphs) {
      if (glyph.code == 0) continue;  // the missing-character box
      bool shown = false;
      for (const ShownText& t : texts)
        shown = shown || (t.bold == face.bold && t.text.find(ui::Utf8(glyph.code)) != std::string::npos);
      EXPECT_TRUE(shown) << "U+" << std::hex << static_cast<unsigned>(glyph.code) << (face.bold ? " bold" : " regular")
                         << " is baked but no text shows it: take it out of assets/fonts/characters.txt";
    }
  }
}

}  // namespace
