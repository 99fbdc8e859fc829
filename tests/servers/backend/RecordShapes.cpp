/*
 * Compares JSON values with a written table of record shapes and returns the differences as lines
 * of text, each with its path. ShapeProblems() starts from a record's name, while
 * EnvelopeProblems() builds the envelope's shape on the spot. From there CheckFields(), Check()
 * and CheckRecord() call one another down the nesting and append to one shared list, so an empty
 * list means a match. TextsIn() stands apart and gathers the text values of a JSON tree.
 */
#include "tests/servers/backend/RecordShapes.h"

#include <map>
#include <sstream>

namespace pel::backend_server::test {
namespace {

// Kinds: s text, i integer, f number, b boolean, n null, [s] list of texts, [X] list of record X,
// {X} record X.
const std::map<std::string, std::string>& Shapes() {
  // A shape is a run of name:kind pairs parted by spaces, in wire order. Record names are
  // case-sensitive: Couponlist, used in StoreInfo, has couponId and isGained as texts, whereas
  // Coupon has them as integers, so one cannot stand in for the other.
  static const std::map<std::string, std::string> shapes = {
      {"ModelListByAirport", "modelList:[ModelListItem]"},
      {"ModelListItem",
       "airportCode:s arDesc:s arIcon:s arTitle:s talvoLocation:s enabled:s floor:s modelCode:s modelId:i "
       "modelUrl:s projectId:s"},
      {"SceneListByModel", "sceneList:[SceneListItem]"},
      {"SceneListItem", "propsList:[PropsItem] resourceList:[ResourceItem] sceneInfo:{SceneInfo}"},
      {"SceneInfo",
       "adType:s angleX:f angleY:f angleZ:f arSceneId:i coverPic:s duration:i endTime:s jumpUrl:s mappingNo:s "
       "modelId:i num:i picture:s positionX:f positionY:f positionZ:f resourceCount:i sceneDesc:s sceneName:s "
       "sceneType:s sizeX:f sizeY:f sizeZ:f startTime:s videoUrl:s"},
      {"PropsItem",
       "coverPicList:[IconItem] gameElementsList:[IconItem] iconList:[IconItem] mappingNo:s propsDesc:s propsId:i "
       "propsName:s propsType:s threeDList:[IconItem] videoList:[IconItem]"},
      {"IconItem", "resourceType:s resourceUrl:s"},
      {"ResourceItem",
       "couponList:[Coupon] resourceId:s resourceType:s sceneId:i sceneResourceRelId:i store:{Store} "
       "vipRoom:{VipRoom}"},
      {"Store", "id:i imageUrl:s objectId:s storeEnName:s storeName:s"},
      {"VipRoom", "vipRoomId:i vipRoomName:s"},
      {"Coupon",
       "achievePrice:i appChanneName:s btnDisplayValue:s buttonCode:s buttonValue:s couponCode:s couponId:i "
       "couponName:s discountValue:s displayStatus:i downValue:s endValidDate:s getCouponsRange:{GetCouponsRange} "
       "gotQuantity:i isAllowGain:i isGained:i isGoUse:i labelIcon:s relationId:i rulesOfUse:s sourceId:i "
       "sourceType:i startValidDate:s status:i statusIcon:s statusName:s subTitle:s subscriptIcon:s unit:s "
       "upperValue:s usageModel:i useRule:s userCouponId:i validPeriod:s"},
      {"GetCouponsRange", "descList:[s] scopeList:[ScopeListItem]"},
      {"ScopeListItem",
       "description:s icon:s jumpPath:s limitationValue:s relationId:i relationType:s subTitle:s title:s"},
      {"CouponAvailable", "status:i tips:s"},
      {"GainCoupon", "availableList:[AvailableListItem] gainResultList:[GainResultListItem]"},
      {"AvailableListItem", "couponId:i couponName:s"},
      {"GainResultListItem", "couponId:i gainResult:s"},
      {"QueryStoreID", "storeId:i"},
      {"StoreInfo",
       "address:s bookingFlag:s couponList:[Couponlist] faceImg:s firstRecommend:s mainCategory:s openTime:[s] "
       "prepareTime:s score:s storeCategory:s storeId:s storeName:s storeDesc:s tagList:[Taglist]"},
      {"Couponlist",
       "btnDisplayValue:s couponId:s couponName:s discountValue:s displayStatus:s endValidDate:s gotQuantity:s "
       "isAllowGain:s isGained:s isGoUse:s relationId:s startValidDate:s subTitle:s unit:s useRule:s"},
      {"Taglist", "sort:s tagContent:s tagIconUrl:s tagId:s tagType:s tagValue:s"},
  };
  return shapes;
}

// Declared early because the functions form a ring: Check() calls CheckRecord(), which calls
// CheckFields(), which calls Check() again.
void Check(const JsonValue& value, const std::string& kind, const std::string& at, std::vector<std::string>& out);

// Takes the shape's text and not a record name, so a shape outside the table can be checked too. A
// value of the wrong kind is noted and checking goes on; a wrong key ends the check of this
// record.
void CheckFields(const JsonValue& value, const std::string& shape, const std::string& at,
                 std::vector<std::string>& out) {
  if (value.kind() != JsonValue::Kind::Object) {
    out.push_back(at + ": not an object");
    return;
  }
  std::istringstream fields(shape);
  std::string field;
  size_t index = 0;
  const auto& members = value.members();
  while (fields >> field) {
    const std::string name = field.substr(0, field.find(':'));
    // Keys are matched by position. If a Store lacks imageUrl, its member 1 is objectId and the
    // problem reads "key 1 should be imageUrl, is objectId". Returning then avoids a complaint
    // about each later key, all shifted by one. The size is tested first so that a short record is
    // not read past its end.
    if (index >= members.size() || members[index].first != name) {
      out.push_back(at + ": key " + std::to_string(index) + " should be " + name + ", is " +
                    (index < members.size() ? members[index].first : "missing"));
      return;
    }
    Check(members[index].second, field.substr(field.find(':') + 1), at + "." + name, out);
    ++index;
  }
  // index cannot pass the member count, so unequal means members are left over; the first of them
  // is named.
  if (index != members.size()) out.push_back(at + ": extra key " + members[index].first);
}

void CheckRecord(const JsonValue& value, const std::string& record, const std::string& at,
                 std::vector<std::string>& out) {
  auto shape = Shapes().find(record);
  // An unknown name is a problem in itself, so a misspelt record in a test or in the table cannot
  // pass as a match.
  if (shape == Shapes().end()) {
    out.push_back(at + ": the test knows no record " + record);
    return;
  }
  CheckFields(value, shape->second, at, out);
}

void Check(const JsonValue& value, const std::string& kind, const std::string& at, std::vector<std::string>& out) {
  using Kind = JsonValue::Kind;
  // "{Store}" gives "Store" and "[s]" gives "s"; a bare letter gives an empty text that is not
  // used.
  const std::string inner = kind.size() > 2 ? kind.substr(1, kind.size() - 2) : "";
  if (kind.starts_with("{")) return CheckRecord(value, inner, at, out);
  if (kind.starts_with("[")) {
    if (value.kind() != Kind::Array) return out.push_back(at + ": not a list");
    // An empty list passes whatever its inner kind, as there is no item to check.
    for (size_t i = 0; i < value.items().size(); ++i) {
      Check(value.items()[i], inner, at + "[" + std::to_string(i) + "]", out);
    }
    return;
  }
  // Items of "[Coupon]" arrive here as the bare name "Coupon". Letters such as "s" are not in the
  // table and fall through to the test below.
  if (Shapes().contains(kind)) return CheckRecord(value, kind, at, out);
  // null passes for "n" alone, so a text without content must be sent as "". A kind that matches
  // no letter here leaves ok false and is reported.
  const bool ok = (kind == "s" && value.kind() == Kind::String) || (kind == "i" && value.kind() == Kind::Integer) ||
                  (kind == "f" && value.isNumber()) || (kind == "b" && value.kind() == Kind::Bool) ||
                  (kind == "n" && value.isNull());
  if (!ok) out.push_back(at + ": not of kind " + kind);
}

}  // namespace

std::vector<std::string> ShapeProblems(const JsonValue& value, const std::string& record) {
  std::vector<std::string> problems;
  CheckRecord(value, record, record, problems);
  return problems;
}

std::vector<std::string> EnvelopeProblems(const JsonValue& envelope, const std::string& dataRecord) {
  std::vector<std::string> problems;
  // "StoreInfo" becomes "{StoreInfo}", while an empty name becomes "n", so data in an envelope
  // that should have none counts as a problem.
  const std::string data = dataRecord.empty() ? "n" : "{" + dataRecord + "}";
  CheckFields(envelope, "resultCode:s errMsg:s resultData:" + data + " requestId:s success:b", "envelope", problems);
  return problems;
}

namespace {

// Walks depth first and collects values, not keys. Both loops run whatever the kind, so they count
// on items() and members() being empty where they do not apply.
void CollectTexts(const JsonValue& value, std::vector<std::string>& out) {
  if (value.kind() == JsonValue::Kind::String) out.push_back(value.asString());
  for (const JsonValue& item : value.items()) CollectTexts(item, out);
  for (const auto& [key, member] : value.members()) CollectTexts(member, out);
}

}  // namespace

std::vector<std::string> TextsIn(const JsonValue& value) {
  std::vector<std::string> texts;
  CollectTexts(value, texts);
  return texts;
}

}  // namespace pel::backend_server::test
