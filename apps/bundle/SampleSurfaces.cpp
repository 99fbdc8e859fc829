/*
 * Paints floor, wall and shop-front pictures, working in metres times pixels per metre. The public
 * functions start from a blank opaque texture, lay down the ground colour and then paint finer
 * detail over it, so the order of drawing decides what stays visible. All random choices within a
 * picture come from one seeded generator in a single sequence. Adding, removing or moving one draw
 * therefore changes what is chosen after it for the same seed.
 */
#include "apps/bundle/SampleSurfaces.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/FontFaces.h"
#include "engine/render/PicturePainter.h"

namespace pel::content {
namespace {

/// A small deterministic generator (the standard library's distributions differ between builds).
struct Random {
  uint32_t state;
  // The multiplier spreads neighbouring seeds apart, and the + 1 starts seed 0 at state 1, because
  // the shifts and xors in Next() can never leave zero.
  explicit Random(uint32_t seed) : state(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // Keeps the top 24 bits, which a float holds exactly, so the result can be 0 but never reaches
  // 1.
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
  float Between(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  // For `n` of zero or less this returns 0 without a draw, leaving the sequence where it was.
  int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }
};

Texture Blank(float widthMetres, float heightMetres, float pixelsPerMetre) {
  // Each side is limited on its own: 100 m at 64 pixels per metre would need 6400 pixels and gets
  // 2048. The scale stays the same, so the picture covers less ground instead of shrinking it.
  int w = std::clamp(static_cast<int>(std::lround(widthMetres * pixelsPerMetre)), 1, 2048);
  int h = std::clamp(static_cast<int>(std::lround(heightMetres * pixelsPerMetre)), 1, 2048);
  Texture t;
  t.width = w;
  t.height = h;
  t.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
  return t;
}

FontFaces& Font() {
  // Built on first use and then shared by all the painters here.
  static FontFaces font;
  return font;
}

Vec4 Bright(Random& r) {
  const Vec4 palette[] = {{0.85f, 0.2f, 0.15f, 1}, {0.1f, 0.45f, 0.8f, 1}, {0.95f, 0.7f, 0.1f, 1}, {0.2f, 0.6f, 0.3f, 1},
                          {0.55f, 0.25f, 0.65f, 1}, {0.1f, 0.1f, 0.12f, 1}, {0.95f, 0.45f, 0.1f, 1}, {0.2f, 0.7f, 0.75f, 1}};
  return palette[r.Below(8)];
}

/// Text centred on `centre`, shrunk to fit `maxWidth` pixels.
void CentredText(PicturePainter& painter, const std::string& text, Vec2 centre, int size, float maxWidth, Vec4 ink) {
  // The size drops one step at a time and is measured again, stopping at 6, so a text too long
  // even at that size still overruns `maxWidth`.
  float width = painter.TextWidth(text, size);
  while (size > 6 && width > maxWidth) width = painter.TextWidth(text, --size);
  painter.Text(text, {centre.x - width / 2, centre.y - static_cast<float>(size) * 0.6f}, size, ink);
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    // Without a further '|' the end is the list's size, and `start` then passes it and ends the
    // loop. Empty pieces are dropped: "A||B" gives A and B, and an empty list gives nothing.
    size_t end = std::min(list.find('|', start), list.size());
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

Texture MakeFloorSurface(float widthMetres, float depthMetres, float ppm, uint32_t seed) {
  Texture t = Blank(widthMetres, depthMetres, ppm);
  Random r(seed);
  PicturePainter painter(t, &Font());
  painter.Fill({0.78f, 0.76f, 0.71f, 1});
  const float tile = ppm;
  for (float y = 0; y < static_cast<float>(t.height); y += tile) {
    for (float x = 0; x < static_cast<float>(t.width); x += tile) {
      float shade = r.Between(-0.07f, 0.07f);
      painter.FillRect({x, y, tile, tile}, {0.78f + shade, 0.76f + shade, 0.71f + shade, 1});
    }
  }
  // Joints are drawn after all the tiles, as a later tile would otherwise cover its neighbour's
  // line.
  for (float x = 0; x < static_cast<float>(t.width); x += tile) painter.FillRect({x, 0, 1, static_cast<float>(t.height)}, {0.45f, 0.44f, 0.42f, 1});
  for (float y = 0; y < static_cast<float>(t.height); y += tile) painter.FillRect({0, y, static_cast<float>(t.width), 1}, {0.45f, 0.44f, 0.42f, 1});
  // Six speckles per square metre, so a 10 m x 5 m floor gets 300.
  int speckles = static_cast<int>(widthMetres * depthMetres * 6);
  for (int i = 0; i < speckles; ++i) {
    float v = r.Unit() < 0.5f ? 0.3f : 0.95f;
    painter.Disc({r.Between(0, static_cast<float>(t.width)), r.Between(0, static_cast<float>(t.height))}, r.Between(0.5f, 1.6f), {v, v, v * 0.95f, 1});
  }
  // A painted mark roughly every 6 m: rings, bars and numbered boxes in varying colours.
  for (float cy = 3 * ppm; cy < static_cast<float>(t.height); cy += 6 * ppm) {
    for (float cx = 3 * ppm; cx < static_cast<float>(t.width); cx += 6 * ppm) {
      // Each mark moves up to 1.5 m either way from its 6 m grid point, so neighbouring centres
      // stay at least 3 m apart.
      Vec2 c(cx + r.Between(-1.5f, 1.5f) * ppm, cy + r.Between(-1.5f, 1.5f) * ppm);
      Vec4 colour = Bright(r);
      float size = r.Between(0.6f, 1.4f) * ppm;
      switch (r.Below(4)) {
        case 0:
          painter.Disc(c, size, colour);
          // The inner disc in the floor's base colour turns the first into a ring.
          painter.Disc(c, size * 0.6f, {0.78f, 0.76f, 0.71f, 1});
          break;
        case 1:
          painter.Line(c - Vec2(size * 1.5f, 0), c + Vec2(size * 1.5f, 0), size * 0.4f, colour);
          break;
        case 2:
          painter.Triangle(c + Vec2(0, -size), c + Vec2(size, size), c + Vec2(-size, size), colour);
          break;
        default:
          painter.FillRect({c.x - size, c.y - size * 0.6f, size * 2, size * 1.2f}, colour);
          // Labels run from A1 to H30.
          CentredText(painter, std::string(1, static_cast<char>('A' + r.Below(8))) + std::to_string(1 + r.Below(30)), c,
                      static_cast<int>(size), size * 1.8f, {1, 1, 1, 1});
      }
    }
  }
  return t;
}

Texture MakeWallSurface(float lengthMetres, float heightMetres, float ppm, uint32_t seed, const std::string& signs) {
  Texture t = Blank(lengthMetres, heightMetres, ppm);
  Random r(seed);
  PicturePainter painter(t, &Font());
  float base = r.Between(0.7f, 0.9f);
  // Green and blue are fractions of `base`, so the wall is grey or slightly warm, never bluish.
  Vec4 wall{base, base * r.Between(0.92f, 1.0f), base * r.Between(0.85f, 1.0f), 1};
  painter.Fill(wall);
  const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
  // Scaling by 0.8 darkens the seam but also lowers its alpha to 0.8; the added 0.2 brings that
  // back to 1.
  for (float x = r.Between(0.5f, 1.5f) * ppm; x < w; x += r.Between(1.2f, 2.0f) * ppm) painter.FillRect({x, 0, 2, h}, wall * 0.8f + Vec4(0, 0, 0, 0.2f));
  painter.FillRect({0, h - 0.25f * ppm, w, 0.25f * ppm}, {0.3f, 0.3f, 0.32f, 1});
  std::vector<std::string> texts = Split(signs);
  size_t nextText = 0;
  // Signs high up and posters at eye height, spaced along the wall.
  for (float x = r.Between(0.5f, 2.0f) * ppm; x < w - 2 * ppm; x += r.Between(3.0f, 5.0f) * ppm) {
    // The given texts come first, one per stop and in order; a wall too short for all of them
    // leaves out the last. After that about three stops in ten get a number from 100 to 999.
    // Unit() is drawn only once the texts have run out, so changing `signs` also changes the later
    // posters.
    if (nextText < texts.size() || r.Unit() < 0.3f) {
      float sw = r.Between(2.0f, 3.2f) * ppm, sh = 0.6f * ppm;
      // The two backs alternate while texts remain; the numbered signs after them all share one
      // colour.
      Vec4 back = nextText % 2 ? Vec4(0.1f, 0.25f, 0.55f, 1) : Vec4(0.15f, 0.15f, 0.17f, 1);
      painter.FillRect({x, 0.35f * ppm, sw, sh}, back);
      std::string text = nextText < texts.size() ? texts[nextText++] : std::to_string(100 + r.Below(900));
      CentredText(painter, text, {x + sw / 2, 0.35f * ppm + sh / 2}, static_cast<int>(sh * 0.6f), sw * 0.9f, {1, 0.85f, 0.2f, 1});
    }
    float pw = r.Between(0.8f, 1.6f) * ppm, ph = r.Between(1.0f, 1.6f) * ppm, py = h * 0.35f;
    Vec4 poster = Bright(r);
    painter.FillRect({x + r.Between(0, 1) * ppm, py, pw, ph}, poster);
    Vec2 centre(x + r.Between(0, 1) * ppm + pw / 2, py + ph / 2);
    painter.Disc(centre, std::min(pw, ph) * r.Between(0.15f, 0.35f), Bright(r));
    painter.Line(centre + Vec2(-pw * 0.4f, ph * 0.35f), centre + Vec2(pw * 0.4f, ph * 0.35f), 3, {1, 1, 1, 1});
  }
  return t;
}

Texture MakeShopFront(const std::string& name, uint32_t seed) {
  constexpr float kPpm = 64;
  // Gives 512 x 256 pixels.
  Texture t = Blank(8, 4, kPpm);
  Random r(seed);
  PicturePainter painter(t, &Font());
  Vec4 fascia = Bright(r), frame = Bright(r);
  painter.Fill({0.2f, 0.22f, 0.25f, 1});
  painter.FillRect({0, 0, 8 * kPpm, 0.9f * kPpm}, fascia);
  CentredText(painter, name, {4 * kPpm, 0.45f * kPpm}, static_cast<int>(0.6f * kPpm), 7.5f * kPpm, {1, 1, 1, 1});
  // Three to six panes; with four, each takes 128 pixels.
  int panes = 3 + r.Below(4);
  float paneWidth = 8 * kPpm / static_cast<float>(panes);
  int door = r.Below(panes);
  for (int i = 0; i < panes; ++i) {
    // The 4 pixels left free on either side make room for the frame strip painted at the pane's
    // left.
    Rect pane{static_cast<float>(i) * paneWidth + 4, 1.0f * kPpm, paneWidth - 8, 2.9f * kPpm};
    painter.FillRect(pane, i == door ? Vec4(0.35f, 0.3f, 0.25f, 1) : Vec4(0.55f, 0.7f, 0.78f, 1));
    painter.FillRect({pane.x - 4, pane.y, 4, pane.height}, frame);
    // The door pane shows no goods and uses up no random draws for them.
    if (i == door) continue;
    for (int k = 0; k < 3; ++k) {
      Vec2 item(pane.x + r.Between(0.2f, 0.8f) * pane.width, pane.y + r.Between(0.5f, 0.9f) * pane.height);
      painter.FillRect({item.x - 10, item.y - 14, 20 + r.Between(0, 20), 28}, Bright(r));
    }
  }
  return t;
}

}  // namespace pel::content
