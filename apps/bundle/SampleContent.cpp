#include "apps/bundle/SampleContent.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <set>
#include <utility>
#include <vector>

#include "apps/bundle/BundleFiles.h"
#include "apps/bundle/GlbBuilder.h"
#include "apps/bundle/SampleMedia.h"
#include "apps/bundle/SamplePosters.h"
#include "apps/bundle/SampleSurfaces.h"
#include "engine/assets/ImageConversion.h"
#include "engine/math/Math.h"

namespace pel::content {
namespace {

namespace fs = std::filesystem;

JsonValue Obj(std::initializer_list<std::pair<const char*, JsonValue>> members) {
  JsonValue v = JsonValue::MakeObject();
  for (const auto& [key, value] : members) v.Set(key, value);
  return v;
}

JsonValue List(std::initializer_list<JsonValue> items) {
  JsonValue v = JsonValue::MakeArray();
  for (const auto& item : items) v.Push(item);
  return v;
}

JsonValue Triple(float x, float y, float z) { return List({JsonValue(x), JsonValue(y), JsonValue(z)}); }

/// Metres per layout unit of the pictures that stand in the scene (boards, video screens).
constexpr float kPictureUnit = 0.0025f;
/// Where such a picture stands: just in front of the 5 cm deep face it belongs to (a picture
/// faces its own -z, as a screen on the far side of a room faces the people in it).
constexpr float kInFrontOfFace = -0.03f;

/// A trigger volume of that size around a prop's root, so the user's proxy wakes it.
JsonValue Trigger(const char* tag, float size) {
  return Obj({{"tag", tag}, {"collider", "box"}, {"isTrigger", true}, {"size", Triple(size, size, size)}});
}

/// A solid box fitted to the node's mesh, so a tap can hit it.
JsonValue Tappable(bool active = true) { return Obj({{"collider", "mesh"}, {"active", active}}); }

// Carries the state of one run: the target folder, the index entries in the order the files were
// made, and the text of the failure. Its writing methods return false on failure with `error` set,
// so callers can simply pass the result on.
struct Writer {
  fs::path folder;
  JsonValue index = JsonValue::MakeArray();
  std::string error;

  bool File(const std::string& name, const std::string& kind, const std::string& bytes) {
    fs::path path = folder / name;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return Fail("cannot write " + path.string());
    // Listed only after the stream has accepted the bytes, so a file that fails to open or write
    // gets no index entry. Plain files have an empty asset name.
    Listed(name, kind, "");
    return true;
  }

  void Listed(const std::string& name, const std::string& kind, const std::string& asset) {
    index.Push(Obj({{"file", name}, {"kind", kind}, {"asset", asset}}));
  }

  // Packs a model as a bundle with a single asset. For "Diamond" the manifest names the asset
  // Diamond and the member Diamond.glb; the two strings must match, or PackBundle refuses the
  // bundle as naming a missing member.
  bool Model(const std::string& file, const std::string& asset, const GlbBuilder& model) {
    BundleManifest manifest{asset, {BundleAsset{asset, kAssetModel, asset + ".glb"}}};
    fs::create_directories((folder / file).parent_path());
    if (!PackBundle((folder / file).string(), manifest, {{asset + ".glb", model.Write()}}, &error)) return false;
    Listed(file, "bundle", asset);
    return true;
  }

  bool Fail(const std::string& why) {
    error = why;
    return false;
  }
};

// An opaque material without a picture. Each call adds a new one, so keep the index to share a
// colour between shapes.
int Colour(GlbBuilder& b, const char* name, float r, float g, float bl) { return b.AddMaterial(name, {r, g, bl, 1}); }

/// A screen: an inactive root (placing the item turns it on) with the trigger, its first child
/// the display, asleep, carrying the player on its surface (video) or on itself (GIF). A video's
/// surface is a picture standing just in front of its dark frame, laid out in units of 2.5 mm; a
/// GIF's frames show on the display's own box, untinted.
void AddScreen(GlbBuilder& b, int parent, const char* name, float x, float z, bool video, int frameMaterial) {
  int root = b.AddNode(name, parent);
  b.SetTranslation(root, x, 2.5f, z);
  int display = b.AddNode("Display", root);
  int frame = b.AddNode("Frame", display);
  int surface = b.AddNode("Surface", frame);
  JsonValue trigger = Obj({{"collider", "box"}, {"isTrigger", true}, {"size", Triple(10, 8, 10)}, {"active", false}});
  if (video) {
    b.AddBox(frame, 3.2f, 1.8f, 0.05f, frameMaterial);
    b.SetTranslation(surface, 0, 0, kInFrontOfFace);
    b.SetScale(surface, kPictureUnit, kPictureUnit, kPictureUnit);
    const JsonValue rect = Obj({{"type", "RectTransform"}, {"sizeDelta", List({JsonValue(3.2f / kPictureUnit), JsonValue(1.8f / kPictureUnit)})}});
    b.SetExtras(surface, Obj({{"components", List({Obj({{"type", "VideoPlayer"}, {"isLooping", true}}), rect})}}));
    b.SetExtras(display, Obj({{"collider", "box"}, {"size", Triple(3.2f, 1.8f, 0.1f)}, {"active", false}}));
  } else {
    b.AddBox(display, 3.2f, 1.8f, 0.05f, Colour(b, "GifScreen", 1, 1, 1));
    b.SetExtras(display, Obj({{"collider", "mesh"}, {"active", false},
                              {"components", List({Obj({{"type", "GifPlayer"}}), Obj({{"type", "GifController"}})})}}));
    trigger.Set("components", List({Obj({{"type", "AreaController"}})}));
  }
  b.SetExtras(root, trigger);
}

/// An object of the floor that wakes by itself: a root with the trigger and its own proximity
/// behaviour, its first child the visible part with `component`, asleep.
int AddLitObject(GlbBuilder& b, int parent, const std::string& name, float x, float y, float z, const JsonValue& component) {
  // The returned index is the sleeping body, not the root, so a shape the caller adds to it is
  // asleep as well. The position belongs to the root, and the body sits at its origin.
  int root = b.AddNode(name, parent);
  b.SetTranslation(root, x, y, z);
  b.SetExtras(root, Obj({{"collider", "box"}, {"isTrigger", true}, {"size", Triple(10, 10, 10)},
                         {"components", List({Obj({{"type", "AreaController"}})})}}));
  int body = b.AddNode(name + "Body", root);
  b.SetExtras(body, Obj({{"active", false}, {"components", List({component})}}));
  return body;
}

int Surface(GlbBuilder& b, const std::string& name, const Texture& picture) {
  // White leaves the picture's colours unchanged, since glTF multiplies the two. The MIME type has
  // to be given because AddMaterial assumes PNG.
  return b.AddMaterial(name, {1, 1, 1, 1}, EncodeToJPG(picture, 80), "image/jpeg");
}

std::vector<std::string> SplitSigns(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = std::min(list.find('|', start), list.size());
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

/// Walls carry their pictures at this density, enough for a camera a metre or two away.
constexpr float kWallPixelsPerMetre = 112;

/// A wall of `length` m along its node's x axis, 4 m high, with its picture on the side facing
/// the node's +z: one panel of its own about every 4 m, the signs of `signs` (texts separated
/// by '|') on the first ones. `turn` is the node's rotation about y in degrees.
void AddWall(GlbBuilder& b, int parent, const std::string& name, Vec3 at, float turn, float length, uint32_t seed,
             const std::string& signs) {
  int wall = b.AddNode(name, parent);
  b.SetTranslation(wall, at.x, 2, at.z);
  float half = turn * 0.5f * kDeg2Rad;
  b.SetRotation(wall, 0, std::sin(half), 0, std::cos(half));
  b.AddBox(wall, length, 4, 0.2f, Colour(b, (name + "Body").c_str(), 0.22f, 0.24f, 0.28f));
  const std::vector<std::string> texts = SplitSigns(signs);
  const int panels = std::max(1, static_cast<int>(std::lround(length / 4)));
  const float width = length / static_cast<float>(panels);
  for (int i = 0; i < panels; ++i) {
    const std::string panel = name + "Face" + std::to_string(i);
    int face = b.AddNode(panel, wall);
    b.SetTranslation(face, (static_cast<float>(i) + 0.5f) * width - length / 2, 0, 0.11f);
    const std::string sign = static_cast<size_t>(i) < texts.size() ? texts[static_cast<size_t>(i)] : "";
    b.AddPicture(face, width, 4, Surface(b, panel, MakeWallPanel(width, 4, kWallPixelsPerMetre, seed * 64 + static_cast<uint32_t>(i), sign)));
  }
}

void AddWalls(GlbBuilder& b, int ground) {
  int walls = b.AddNode("Walls", ground);
  struct Wall {
    const char* name;
    float x, z, turn, length;
    const char* signs;
  };
  // The hall's sides (openings where the corridors and the gate area leave), the corridors' and
  // the gate area's sides and the corridors' ends, each facing in.
  const Wall list[] = {
      {"WallSouth", 0, -12.5f, 0, 40, "登机口 A1-A12|洗手间 Toilets|问讯处 Information"},
      {"WallNorthWest", -17.5f, 12, 180, 5, "吸烟室"},
      {"WallNorthEast", 17.5f, 12, 180, 5, "母婴室"},
      {"WallEastSouth", 20, -7.5f, -90, 9, "国际出发 Departures"},
      {"WallEastNorth", 20, 7.5f, -90, 9, "贵宾室 VIP Lounge"},
      {"WallWestSouth", -20, -7.5f, 90, 9, "国内到达 Arrivals"},
      {"WallWestNorth", -20, 7.5f, 90, 9, "充电站 Charging"},
      {"CorridorEastLeft", 40, 3, 180, 40, "C1|C2|C3|C4|C5"},
      {"CorridorEastRight", 40, -3, 0, 40, "C6|C7|C8|C9|C10"},
      {"CorridorWestLeft", -40, 3, 180, 40, "D1|D2|D3|D4|D5"},
      {"CorridorWestRight", -40, -3, 0, 40, "D6|D7|D8|D9|D10"},
      {"CorridorEastEnd", 60, 0, -90, 6, "C 区尽头 End of C"},
      {"CorridorWestEnd", -60, 0, 90, 6, "D 区尽头 End of D"},
      {"GateAreaWest", -15, 27, 90, 30, "登机口 B1-B6|E1|E2|E3"},
      {"GateAreaEast", 15, 27, -90, 30, "行李寄存 Baggage|E4|E5|E6"},
      {"GateAreaNorth", 0, 42, 180, 30, "登机口 A12|E7|E8"},
  };
  uint32_t seed = 100;
  for (const Wall& w : list) AddWall(b, walls, w.name, {w.x, 0, w.z}, w.turn, w.length, seed++, w.signs);
}

struct Area {
  const char* name;
  float x, z, sizeX, sizeZ;
};

// A hall of 40 m x 24 m with the gate area (30 m x 30 m) north of it and a 6 m corridor
// running off east and west; travellers come in at the hall's south side.
constexpr Area kAreas[] = {{"Hall", 0, 0, 40, 24}, {"CorridorEast", 40, 0, 40, 6}, {"CorridorWest", -40, 0, 40, 6}, {"GateArea", 0, 27, 30, 30}};

/// A ceiling over every area at the walls' height, facing down.
void AddCeiling(GlbBuilder& b, int ground) {
  int ceiling = b.AddNode("Ceiling", ground);
  uint32_t seed = 200;
  for (const Area& a : kAreas) {
    const std::string name = std::string(a.name) + "Ceiling";
    int node = b.AddNode(name, ceiling);
    b.SetTranslation(node, a.x, 4, a.z);
    b.SetRotation(node, 1, 0, 0, 0);
    b.AddPlane(node, a.sizeX, a.sizeZ, Surface(b, name, MakeCeilingSurface(a.sizeX, a.sizeZ, 24, seed++)));
  }
}

/// The hand-made route graph: waypoints along the hall, the gate area and both corridors, each
/// listing the ones it connects to (both ways).
void AddWaypoints(GlbBuilder& b, int ground) {
  struct Point {
    const char* name;
    float x, z;
    std::initializer_list<const char*> neighbours;
  };
  // Links are made by name and written down at both ends. Adding, renaming or removing a point
  // therefore means editing the lists of its neighbours too.
  const Point points[] = {
      {"WP_Entrance", 0, -8, {"WP_Hall"}},
      {"WP_Hall", 0, 0, {"WP_Entrance", "WP_HallNorth", "WP_HallEast", "WP_HallWest"}},
      {"WP_HallNorth", 0, 10, {"WP_Hall", "WP_Gate"}},
      {"WP_Gate", 0, 22, {"WP_HallNorth", "WP_GateEast"}},
      {"WP_GateEast", 10, 28, {"WP_Gate"}},
      {"WP_HallEast", 17, 0, {"WP_Hall", "WP_East"}},
      {"WP_East", 35, 0, {"WP_HallEast", "WP_EastEnd"}},
      {"WP_EastEnd", 52, 0, {"WP_East"}},
      {"WP_HallWest", -17, 0, {"WP_Hall", "WP_West"}},
      {"WP_West", -35, 0, {"WP_HallWest"}},
  };
  int root = b.AddNode("Waypoints", ground);
  for (const Point& p : points) {
    int node = b.AddNode(p.name, root);
    // A sphere of radius 0.3 centred at 0.25 reaches just below the floor, so it leaves no gap
    // under it.
    b.SetTranslation(node, p.x, 0.25f, p.z);
    JsonValue list = JsonValue::MakeArray();
    for (const char* n : p.neighbours) list.Push(JsonValue(n));
    b.SetExtras(node, Obj({{"collider", "sphere"}, {"radius", 0.3f}, {"isTrigger", true},
                           {"components", List({Obj({{"type", "Waypoint"}, {"neighbours", list}})})}}));
  }
}

GlbBuilder Floor() {
  GlbBuilder b;
  int ground = b.AddNode("Ground");
  for (const char* name : {"TargetsRoot", "AdvertiseRoot", "PropsRoot"}) b.AddNode(name, ground);
  int floorMat = Colour(b, "Floor", 0.8f, 0.8f, 0.75f);
  int wallMat = Colour(b, "Shopfront", 0.3f, 0.4f, 0.6f);
  int screenMat = Colour(b, "Screen", 0.1f, 0.1f, 0.1f);
  int planes = b.AddNode("Planes", ground);
  uint32_t seed = 1;
  for (const Area& a : kAreas) {
    int node = b.AddNode(a.name, planes);
    b.SetTranslation(node, a.x, 0, a.z);
    b.AddPlane(node, a.sizeX, a.sizeZ, Surface(b, a.name, MakeFloorSurface(a.sizeX, a.sizeZ, 64, seed++)));
  }
  int entrance = b.AddNode("Entrance", ground);
  b.SetTranslation(entrance, 0, 0, -9);
  AddWalls(b, ground);
  AddCeiling(b, ground);
  AddWaypoints(b, ground);
  int videos = b.AddNode("VideosRoot", ground);
  AddScreen(b, videos, kSampleVideoScreen, -10, 11, true, screenMat);
  int fx = b.AddNode("FxShaderRoot", ground);
  int glow = AddLitObject(b, fx, "GateGlow", 0, 0.05f, 20, Obj({{"type", "FxShaderController"}, {"matIndex", 0}}));
  b.AddPlane(glow, 4, 4, floorMat);
  int titles = b.AddNode("StoreTitleRoot", ground);
  int gifs = b.AddNode("GifRoot", ground);
  AddScreen(b, gifs, kSampleGifScreen, 10, -11, false, screenMat);
  int shops = b.AddNode("ShopsRoot", ground);
  const char* shopNames[] = {"Shop_DutyFree", "Shop_Coffee", "Shop_Books"};
  const char* shopSigns[] = {"免税店 DUTY FREE", "咖啡 COFFEE", "书店 BOOKS"};
  const char* shopTitles[] = {"免税店", "航站楼咖啡", "机场书店"};
  const int storeIds[] = {302, 301, 303};
  const char* shopComments[][3] = {{"香水很全", "价格比市区便宜", "排队有点久"},
                                   {"拿铁好喝", "登机前必来", "可颂很香"},
                                   {"旅行读物不少", "安静好坐", "有明信片卖"}};
  for (int i = 0; i < 3; ++i) {
    float x = -12.0f + 12.0f * static_cast<float>(i);
    int shop = b.AddNode(shopNames[i], shops);
    b.SetTranslation(shop, x, 2, -12);
    b.AddBox(shop, 8, 4, 0.5f, wallMat);
    JsonValue comments = List({JsonValue(shopComments[i][0]), JsonValue(shopComments[i][1]), JsonValue(shopComments[i][2])});
    const JsonValue store = Obj({{"type", "StoreController"}, {"storeId", storeIds[i]}, {"m_name", shopTitles[i]},
                                 {"comments", std::move(comments)}});
    b.SetExtras(shop, Obj({{"tag", "Shop"}, {"collider", "mesh"}, {"components", List({store})}}));
    int front = b.AddNode(std::string(shopNames[i]) + "Front", shop);
    b.SetTranslation(front, 0, 0, 0.26f);
    b.AddPicture(front, 8, 4, Surface(b, std::string(shopNames[i]) + "Front", MakeShopFront(shopSigns[i], 50 + static_cast<uint32_t>(i))));
    const JsonValue board = Obj({{"type", "StoreTitleController"}, {"matIndex", 1}, {"speed", 5},
                                 {"color", List({JsonValue(1.0f), JsonValue(0.9f), JsonValue(0.6f), JsonValue(1.0f)})}});
    int title = AddLitObject(b, titles, std::string(shopNames[i] + 5) + "Title", x, 4.5f, -11.5f, board);
    const uint32_t rgba = 0x202020ffu + (static_cast<uint32_t>(i) << 24);
    b.AddBox(title, 4, 0.8f, 0.1f, b.AddMaterial(std::string(shopNames[i] + 5) + "Sign", {1, 1, 1, 1}, EncodeToPNG(MakePicture(128, 32, rgba))));
  }
  return b;
}

/// A prop model: a root with the tag and the trigger volume, its first child the visible prop.
GlbBuilder Prop(const char* tag, const char* body, float r, float g, float bl, int& first) {
  // Returns the model and sets `first` to the visible child, so the caller can hang more nodes on
  // it or replace its properties. Root and child share a name. The root has index 0, being the
  // first node of a new builder.
  GlbBuilder b;
  int root = b.AddNode(body);
  b.SetExtras(root, Trigger(tag, 6));
  first = b.AddNode(body, root);
  // Centred at 1.2 m, the 0.8 m box hovers between 0.8 m and 1.6 m.
  b.SetTranslation(first, 0, 1.2f, 0);
  b.AddBox(first, 0.8f, 0.8f, 0.8f, Colour(b, body, r, g, bl));
  b.SetExtras(first, Tappable(false));
  return b;
}

bool WriteProps(Writer& w) {
  // Each call to Prop overwrites this, so it refers to the most recent model only; finish one prop
  // before building the next.
  int first = 0;
  GlbBuilder diamond = Prop("Diamand", "Diamond", 0.5f, 0.8f, 1, first);
  // Parent 0 is the prop's root. The effect is added after the visible body, which must stay the
  // first child.
  int effect = diamond.AddNode("Effect", 0);
  diamond.SetExtras(effect, Obj({{"active", false}}));
  if (!w.Model("props/diamond.pelorin", "Diamond", diamond)) return false;

  GlbBuilder chest = Prop("Treasure", "Chest", 0.7f, 0.5f, 0.2f, first);
  // Replaces the properties Prop gave this node, so the mesh collider and the inactive flag are
  // repeated here; leaving them out would make the chest untappable and awake.
  chest.SetExtras(first, Obj({{"collider", "mesh"}, {"active", false},
                              {"components", List({Obj({{"type", "Animator"}, {"defaultState", "Idle"},
                                                        {"states", List({Obj({{"name", "Idle"}}), Obj({{"name", "Open"}, {"length", 1.0f}}) })}})})}}));
  if (!w.Model("props/treasure.pelorin", "Chest", chest)) return false;

  GlbBuilder stand = Prop("TicketCenter", "TicketStand", 0.9f, 0.2f, 0.2f, first);
  int ring = stand.AddNode("Root", first);
  int points = stand.AddNode("BornPoints", ring);
  for (int i = 0; i < 3; ++i) {
    int point = stand.AddNode("Point" + std::to_string(i), points);
    // Spreads the three points evenly around the stand, at x = -1.5, 0 and 1.5.
    stand.SetTranslation(point, 1.5f * static_cast<float>(i - 1), 1.5f, 1);
  }
  int ticket = stand.AddNode("TicketController", first);
  // The ticket sleeps apart from the stand. Its collider has the card's width and height, 1 by
  // 0.6, but is thicker than the 0.02 card.
  stand.SetExtras(ticket, Obj({{"active", false}, {"collider", "box"}, {"size", Triple(1, 0.6f, 0.05f)}}));
  int card = stand.AddNode("Card", ticket);
  int bg = stand.AddNode("BG", card);
  stand.AddBox(bg, 1, 0.6f, 0.02f, Colour(stand, "Ticket", 1, 0.95f, 0.8f));
  // The text and button nodes have no shape of their own; they carry just a name and a place in
  // the tree, so renaming or moving one changes the model's layout.
  stand.AddNode("NameText", bg);
  int content = stand.AddNode("Content", bg);
  for (const char* text : {"PriceText", "DescText", "UseTimeText"}) stand.AddNode(text, content);
  stand.AddNode("BtnGet", bg);
  if (!w.Model("props/ticket_center.pelorin", "TicketStand", stand)) return false;

  struct Simple {
    const char* file;
    const char* tag;
    const char* body;
    float r, g, b;
  };
  for (const Simple& s : {Simple{"props/red_package.pelorin", "RedPackage", "RedPackage", 0.9f, 0.1f, 0.1f},
                          Simple{"props/minigame.pelorin", "MiniGame", "GameBooth", 0.2f, 0.7f, 0.3f},
                          Simple{"props/draw_line.pelorin", "DrawLine", "DrawZone", 0.6f, 0.3f, 0.8f}}) {
    // The body name serves as node name and asset name alike. `first` is passed because Prop
    // demands it; these props need no further nodes.
    if (!w.Model(s.file, s.body, Prop(s.tag, s.body, s.r, s.g, s.b, first))) return false;
  }
  return true;
}

bool WriteAdverts(Writer& w) {
  GlbBuilder board;
  int root = board.AddNode("AdvertBoard");
  board.SetExtras(root, Obj({{"collider", "box"}, {"isTrigger", true}, {"size", Triple(8, 5, 8)}}));
  int body = board.AddNode("Board", root);
  board.SetExtras(body, Tappable(false));
  board.AddBox(body, 2, 1.2f, 0.05f, Colour(board, "BoardFrame", 0.2f, 0.2f, 0.2f));
  // The picture is laid out in units of 1/400 m, so the 760 units of its longer side span 1.9 m;
  // it stands just in front of the board's front, the model's +z, turned round to face it.
  int canvas = board.AddNode("Canvas", body);
  board.SetTranslation(canvas, 0, 0, -kInFrontOfFace);
  board.SetRotation(canvas, 0, 1, 0, 0);
  board.SetScale(canvas, kPictureUnit, kPictureUnit, kPictureUnit);
  int panel = board.AddNode("Panel", canvas);
  board.AddNode("Picture", panel);
  if (!w.Model("adverts/board.pelorin", "AdvertBoard", board)) return false;

  GlbBuilder guide;
  root = guide.AddNode("GuideFigure");
  guide.SetExtras(root, Obj({{"collider", "box"}, {"isTrigger", true}, {"size", Triple(6, 4, 6)}}));
  int figure = guide.AddNode("Figure", root);
  guide.SetTranslation(figure, 0, 0.9f, 0);
  guide.SetExtras(figure, Tappable(false));
  guide.AddBox(figure, 0.6f, 1.8f, 0.4f, Colour(guide, "Guide", 0.9f, 0.8f, 0.6f));
  int sign = guide.AddNode("Sign", figure);
  guide.SetTranslation(sign, 0, 1.3f, 0);
  guide.AddBox(sign, 1.2f, 0.8f, 0.02f, Colour(guide, "GuideSign", 1, 1, 1));
  guide.AddNode("Halo", figure);
  return w.Model("adverts/guide.pelorin", "GuideFigure", guide);
}

bool WritePictures(Writer& w) {
  struct Picture {
    const char* file;
    int width, height;
    uint32_t rgba;
  };
  for (const Picture& p : {Picture{"pictures/cover_landscape.jpg", 1000, 500, 0x3080e0ffu},
                           Picture{"pictures/cover_portrait.jpg", 500, 1000, 0xe08030ffu},
                           Picture{"pictures/target_gate.png", 256, 256, 0x20c060ffu},
                           Picture{"pictures/coupon.png", 512, 256, 0xe02020ffu},
                           Picture{"pictures/guide_large.png", 600, 900, 0xc0c020ffu},
                           Picture{"pictures/store.png", 320, 200, 0x8040c0ffu}}) {
    Texture t = MakePicture(p.width, p.height, p.rgba);
    // The file ending picks the encoder, so the bytes always match the name; anything but ".jpg"
    // is written as PNG.
    bool jpeg = std::string(p.file).ends_with(".jpg");
    if (!w.File(p.file, "picture", jpeg ? EncodeToJPG(t, 85) : EncodeToPNG(t))) return false;
  }
  return true;
}

/// Every picture the seed files name under "/content/pictures/", so their URLs resolve.
bool WriteSeedPictures(Writer& w, const std::string& seedFolder) {
  std::error_code ec;
  // The seed folder is optional: an empty name or a folder that is not there counts as success
  // with nothing to add.
  if (seedFolder.empty() || !fs::is_directory(seedFolder, ec)) return true;
  // Group 1 is the bare file name, so "/content/pictures/gate.png" yields gate.png. A slash is not
  // among the allowed characters, so pictures in subfolders do not match and the name cannot lead
  // out of the pictures folder.
  static const std::regex named("/content/pictures/([A-Za-z0-9_.-]+\\.(png|jpg))");
  // A set drops names that several seed files share and sorts the rest, so the order of writing
  // does not depend on how the directory is listed.
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(seedFolder, ec)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) names.insert((*it)[1]);
  }
  for (const std::string& name : names) {
    std::string file = "pictures/" + name;
    // Keeps a picture that is already there, such as one WritePictures has just made and listed
    // under the same name.
    if (fs::exists(w.folder / file, ec)) continue;
    // Derives a colour from the name so that different pictures can be told apart, and fills the
    // lowest byte. std::hash differs between standard libraries, so the colours may too.
    uint32_t rgba = static_cast<uint32_t>(std::hash<std::string>{}(name)) | 0xffu;
    Texture t = MakePicture(256, 256, rgba);
    if (!w.File(file, "picture", name.ends_with(".jpg") ? EncodeToJPG(t, 85) : EncodeToPNG(t))) return false;
  }
  return true;
}

}  // namespace

bool WriteSampleContent(const std::string& folder, const std::string& seedFolder, std::string* error) {
  Writer w{folder};
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  // Passes the result through and, on failure, copies the writer's message to the caller if one
  // was asked for.
  auto done = [&](bool ok) {
    if (!ok && error) *error = w.error;
    return ok;
  };
  // Built once and packed twice below, so both bundles hold the same floor under the asset name
  // Ground.
  GlbBuilder floor = Floor();
  if (!w.Model("maps/SHA_F2.pelorin", "Ground", floor)) return done(false);
  // The packaged sample floor of the bundle tool, found as "ground" in the app's data folder.
  if (!w.Model("AssetBundle/sha_10000053_39/armap.pelorin", "Ground", floor)) return done(false);
  // Evaluated left to right and stopped at the first failure. WritePictures must come before
  // WriteSeedPictures, which leaves existing files alone; swapped, the seed pictures would be made
  // first and then overwritten and listed twice where names coincide.
  if (!WriteProps(w) || !WriteAdverts(w) || !WritePictures(w) || !WriteSeedPictures(w, seedFolder)) return done(false);
  if (!w.File("media/banner.gif", "gif", MakeGif(160, 90, {10, 20, 30, 40}))) return done(false);
  fs::create_directories(w.folder / "media");
  // WriteVideo writes to a path by itself and does not go through Writer::File, so the folder is
  // made before it and the index entry is added by hand after it succeeds.
  if (!WriteVideo((w.folder / "media/promo.mp4").string(), 160, 96, 25, 50, &w.error)) return done(false);
  w.Listed("media/promo.mp4", "video", "");
  // Written last, so the index covers all the files above and does not list itself. A run that
  // fails earlier never gets here and writes no index.
  std::string index = w.index.Dump();
  std::ofstream out(w.folder / "index.json", std::ios::binary);
  out << index << "\n";
  // Fail runs only when the stream is bad; it stores the message and returns false, so `done` then
  // finds the text in the writer.
  return done(static_cast<bool>(out) || w.Fail("cannot write index.json"));
}

}  // namespace pel::content
