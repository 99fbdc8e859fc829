/*
 * Paints walls and shop fronts from back to front, so whatever comes later covers what is already
 * there. Each of the two makers seeds one generator and hands it down by reference, so a draw
 * added in one helper also changes the signs, posters and notices painted after it. Lengths are
 * metres multiplied by the pixel density, with y growing downwards from the top edge; heights
 * above the ground are therefore subtracted from the picture's height.
 */
#include "apps/bundle/SamplePosters.h"

#include <algorithm>
#include <cmath>

#include "apps/bundle/SamplePaint.h"

namespace pel::content {
namespace {

/// A block of random dark and light cells, like a printed code: many corners no other place has.
void CodeBlock(PicturePainter& painter, Random& r, Vec2 at, float side) {
  constexpr int kCells = 9;
  const float cell = side / kCells;
  // A white margin one cell wide keeps the dark cells apart from the colour behind, so the whole
  // block measures 11 cells, not 9.
  painter.FillRect({at.x - cell, at.y - cell, side + 2 * cell, side + 2 * cell}, {1, 1, 1, 1});
  for (int y = 0; y < kCells; ++y) {
    for (int x = 0; x < kCells; ++x) {
      if (r.Unit() < 0.5f) painter.FillRect({at.x + static_cast<float>(x) * cell, at.y + static_cast<float>(y) * cell, cell, cell}, {0.05f, 0.05f, 0.05f, 1});
    }
  }
}

/// The wall's finish: vertical panels, tiles, stone blocks or slats, with uneven joints.
void Finish(PicturePainter& painter, Random& r, float w, float h, float ppm) {
  Vec4 base = Gray(r, 0.55f, 0.85f);
  painter.Fill(base);
  const int kind = r.Below(4);
  if (kind == 0) {
    for (float x = r.Between(0.2f, 0.9f) * ppm; x < w; x += r.Between(0.9f, 1.6f) * ppm) {
      // Scaling the colour scales its alpha too; the added 0.3 brings that back to 1, so the joint
      // is darker but still opaque.
      painter.FillRect({x, 0, 3, h}, base * 0.7f + Vec4(0, 0, 0, 0.3f));
      for (float y = 0.3f * ppm; y < h; y += r.Between(0.8f, 1.4f) * ppm) painter.Disc({x + 8, y}, 2.5f, base * 0.5f + Vec4(0, 0, 0, 0.5f));
    }
  } else if (kind == 1 || kind == 2) {
    const float rowHeight = (kind == 1 ? r.Between(0.3f, 0.45f) : r.Between(0.5f, 0.8f)) * ppm;
    for (float y = 0; y < h; y += rowHeight) {
      // Each row starts up to half a metre left of the edge, which staggers the joints and still
      // covers the wall from x = 0.
      float shift = r.Between(0, 0.5f) * ppm;
      for (float x = -shift; x < w; x += (kind == 1 ? rowHeight : r.Between(0.8f, 1.5f) * ppm)) {
        float width = kind == 1 ? rowHeight : r.Between(0.8f, 1.5f) * ppm;
        // One offset for all three channels changes the lightness and leaves alpha alone. The
        // inset of 2 pixels a side lets the base colour show as the joint.
        painter.FillRect({x + 2, y + 2, width - 4, rowHeight - 4}, base + Vec4(Vec3(r.Between(-0.12f, 0.12f)), 0));
      }
    }
  } else {
    for (float x = 0; x < w; x += r.Between(0.12f, 0.3f) * ppm) painter.FillRect({x, 0, 2, h}, base * 0.75f + Vec4(0, 0, 0, 0.25f));
  }
}

void Sign(PicturePainter& painter, Random& r, float w, float ppm, const std::string& text) {
  float sw = std::min(w * 0.8f, r.Between(1.6f, 2.8f) * ppm), sh = r.Between(0.45f, 0.6f) * ppm;
  // The width is capped at 0.8 of the wall, so the range for x cannot turn round: at the cap it
  // still runs from 0.05 to 0.15 of `w`.
  float x = r.Between(0.05f * w, w - sw - 0.05f * w), y = r.Between(0.4f, 0.7f) * ppm;
  Vec4 back = r.Unit() < 0.5f ? Vec4(0.1f, 0.25f, 0.55f, 1) : Vec4(0.12f, 0.12f, 0.14f, 1);
  painter.FillRect({x, y, sw, sh}, back);
  float arrow = sh * 0.35f, ax = r.Unit() < 0.5f ? x + sh * 0.5f : x + sw - sh * 0.5f;
  painter.Triangle({ax - arrow, y + sh / 2}, {ax + arrow * 0.2f, y + sh / 2 - arrow}, {ax + arrow * 0.2f, y + sh / 2 + arrow}, {1, 1, 1, 1});
  CentredText(painter, text, {x + sw / 2 + sh * 0.2f, y + sh / 2}, static_cast<int>(sh * 0.6f), sw - sh * 1.3f, {1, 0.85f, 0.2f, 1});
}

/// A poster of one of four kinds in `box`, each with its own name, numbers and shapes.
void Poster(PicturePainter& painter, Random& r, Rect box, float ppm) {
  Vec4 back = Bright(r);
  painter.FillRect({box.x - 6, box.y - 6, box.width + 12, box.height + 12}, Gray(r, 0.05f, 0.3f));
  painter.FillRect(box, back);
  // Dark ink goes on light backs and white on the rest: yellow sums to 0.95 + 0.8 + 0.1 = 1.85 and
  // gets dark ink, blue sums to 1.35 and gets white.
  Vec4 ink = back.x + back.y + back.z > 1.6f ? Vec4(0.05f, 0.05f, 0.1f, 1) : Vec4(1, 1, 1, 1);
  const float line = 0.12f * ppm;
  const int kind = r.Below(4);
  CentredText(painter, MadeUpName(r), {box.x + box.width / 2, box.y + line}, static_cast<int>(line), box.width * 0.9f, ink);
  if (kind == 0) {
    for (int i = 0; i < 5; ++i) {
      Vec2 c(box.x + r.Between(0.15f, 0.85f) * box.width, box.y + r.Between(0.3f, 0.8f) * box.height);
      float size = r.Between(0.06f, 0.2f) * ppm;
      if (r.Unit() < 0.5f) painter.Disc(c, size, Bright(r));
      else painter.Triangle(c + Vec2(0, -size), c + Vec2(size, size), c + Vec2(-size, size), Bright(r));
    }
  } else if (kind == 1) {
    // Starts 2.2 lines down to clear the name at the top and stops a line short of the bottom
    // edge.
    for (float y = box.y + 2.2f * line; y < box.y + box.height - line; y += line * 0.9f) {
      // Gives rows such as "C417  9:35": a letter from A to T, a number from 100 to 999, an hour
      // without padding, and minutes from 10 up so that they have two digits.
      std::string row = std::string(1, static_cast<char>('A' + r.Below(20))) + std::to_string(100 + r.Below(900)) + "  " +
                        std::to_string(r.Below(24)) + ":" + std::to_string(10 + r.Below(50));
      painter.Text(row, {box.x + 0.08f * ppm, y}, static_cast<int>(line * 0.7f), ink);
    }
  } else if (kind == 2) {
    std::vector<Vec2> route;
    for (int i = 0; i < 6; ++i) route.push_back({box.x + r.Between(0.1f, 0.9f) * box.width, box.y + r.Between(0.3f, 0.9f) * box.height});
    painter.Polyline(route, 5, ink);
    // The stops come after the line so that their discs cover its bends.
    for (Vec2 stop : route) painter.Disc(stop, 9, Bright(r));
  } else {
    for (int i = 0; i < 4; ++i) {
      // The largest offset plus the largest size stays inside the box: 0.6 + 0.35 = 0.95 across
      // and 0.6 + 0.3 = 0.9 down.
      Rect piece{box.x + r.Between(0.05f, 0.6f) * box.width, box.y + r.Between(0.25f, 0.6f) * box.height, r.Between(0.15f, 0.35f) * box.width,
                 r.Between(0.1f, 0.3f) * box.height};
      painter.FillRect(piece, Gray(r, 0.1f, 0.95f));
    }
  }
  CentredText(painter, std::to_string(r.Below(100)), {box.x + box.width * r.Between(0.25f, 0.75f), box.y + box.height * 0.62f},
              static_cast<int>(0.35f * ppm), box.width * 0.5f, ink);
  // Painted last so that no shape or number of the poster covers its cells.
  CodeBlock(painter, r, {box.x + box.width - 0.3f * ppm, box.y + box.height - 0.3f * ppm}, 0.22f * ppm);
}

/// Small notices: a plate with lines of text, a code, a number.
void Notices(PicturePainter& painter, Random& r, float w, float h, float ppm) {
  const int count = 2 + r.Below(3);
  for (int i = 0; i < count; ++i) {
    // The plate's top edge lies between 0.8 m and 2.6 m above the bottom of the wall.
    Rect plate{r.Between(0.05f, 0.8f) * w, h - r.Between(0.8f, 2.6f) * ppm, r.Between(0.25f, 0.45f) * ppm, r.Between(0.2f, 0.35f) * ppm};
    painter.FillRect(plate, Gray(r, 0.85f, 1.0f));
    std::string text = std::to_string(r.Below(1000)) + (r.Unit() < 0.5f ? " 出口" : " Exit");
    painter.Text(text, {plate.x + 4, plate.y + 4}, static_cast<int>(0.06f * ppm), {0.1f, 0.1f, 0.1f, 1});
    if (r.Unit() < 0.5f) CodeBlock(painter, r, {plate.x + plate.width - 0.12f * ppm, plate.y + plate.height - 0.12f * ppm}, 0.08f * ppm);
  }
  // Scuffs and screw heads for a camera close to the wall, faint: alike everywhere.
  const int marks = static_cast<int>(w * h / (ppm * ppm) * 3);
  for (int i = 0; i < marks; ++i) painter.Disc({r.Between(0, w), r.Between(0, h)}, r.Between(1.0f, 3.0f), Gray(r, 0.45f, 0.6f));
}

}  // namespace

// The finish fills the whole picture, so it has to come first; the skirting, sign, poster and
// notices then go over it. `ppm` is used as given, so both sides must stay within 2048 pixels,
// which is 16 m at 128, for the picture to cover the size asked for.
Texture MakeWallPanel(float widthMetres, float heightMetres, float ppm, uint32_t seed, const std::string& sign) {
  Texture t = BlankSurface(widthMetres, heightMetres, ppm);
  Random r(seed);
  PicturePainter painter(t, &SampleFont());
  const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
  Finish(painter, r, w, h, ppm);
  painter.FillRect({0, h - 0.2f * ppm, w, 0.2f * ppm}, Gray(r, 0.12f, 0.3f));
  // A name is drawn from the generator just when `sign` is empty, so giving a sign also changes
  // the poster and notices for the same seed.
  Sign(painter, r, w, ppm, sign.empty() ? MadeUpName(r) : sign);
  // The poster's middle at 1.6 m, a traveller's eye height.
  float pw = std::min(w * 0.7f, r.Between(1.0f, 1.8f) * ppm), ph = r.Between(1.1f, 1.5f) * ppm;
  Poster(painter, r, {r.Between(0.05f * w, w - pw - 0.05f * w), h - 1.6f * ppm - ph / 2, pw, ph}, ppm);
  Notices(painter, r, w, h, ppm);
  return t;
}

Texture MakeShopFront(const std::string& name, uint32_t seed) {
  constexpr float kPpm = 128;
  Texture t = BlankSurface(8, 4, kPpm);
  Random r(seed);
  PicturePainter painter(t, &SampleFont());
  Vec4 fascia = Bright(r), frame = Bright(r);
  painter.Fill(Gray(r, 0.15f, 0.3f));
  painter.FillRect({0, 0, 8 * kPpm, 0.9f * kPpm}, fascia);
  Vec4 ink = fascia.x + fascia.y + fascia.z > 1.6f ? Vec4(0.05f, 0.05f, 0.1f, 1) : Vec4(1, 1, 1, 1);
  CentredText(painter, name, {4 * kPpm, 0.45f * kPpm}, static_cast<int>(0.6f * kPpm), 7.5f * kPpm, ink);
  int panes = 3 + r.Below(3);
  float paneWidth = 8 * kPpm / static_cast<float>(panes);
  int door = r.Below(panes);
  for (int i = 0; i < panes; ++i) {
    // Each pane is inset by 8 pixels a side. With four panes the pitch is 1024 / 4 = 256 and the
    // pane 240 wide; the frame's post fills the left gap.
    Rect pane{static_cast<float>(i) * paneWidth + 8, 1.0f * kPpm, paneWidth - 16, 2.9f * kPpm};
    painter.FillRect(pane, i == door ? Gray(r, 0.25f, 0.4f) : Vec4(0.55f, 0.7f, 0.78f, 1));
    painter.FillRect({pane.x - 8, pane.y, 8, pane.height}, frame);
    if (i == door) {
      painter.FillRect({pane.x + pane.width * 0.8f, pane.y + pane.height * 0.45f, 10, 0.3f * kPpm}, {0.8f, 0.8f, 0.75f, 1});
      // The door gets a handle but no shelves, goods or price.
      continue;
    }
    // Shelves of goods, each with a price tag.
    for (float y = pane.y + 0.5f * kPpm; y < pane.y + pane.height - 0.2f * kPpm; y += 0.6f * kPpm) {
      painter.FillRect({pane.x, y, pane.width, 6}, {0.3f, 0.3f, 0.3f, 1});
      for (float x = pane.x + r.Between(4, 20); x < pane.x + pane.width - 30; x += r.Between(30, 70)) {
        float gh = r.Between(0.15f, 0.4f) * kPpm, gw = r.Between(18, 40);
        painter.FillRect({x, y - gh, gw, gh}, Bright(r));
        if (r.Unit() < 0.4f) painter.Text(std::to_string(r.Below(100)), {x + 2, y - gh + 2}, 14, {1, 1, 1, 1});
      }
    }
    painter.Text("¥" + std::to_string(10 + r.Below(990)), {pane.x + 10, pane.y + pane.height - 0.2f * kPpm}, 20, {0.1f, 0.1f, 0.1f, 1});
  }
  return t;
}

}  // namespace pel::content
