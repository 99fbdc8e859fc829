/*
 * Plain data carried as JSON to and from the backend. NetWorkManager::Call wraps a request in
 * RequestBaseDTO and reads the answer as ResultBaseDTO around the matching result type. Requests
 * are filled there by position in braces, so their field order is part of their use. Records hold
 * one another by value, which is why inner ones are declared before those that contain them. Each
 * record names its fields again in PEL_RECORD, so adding, renaming or removing one means changing
 * both places.
 */
#pragma once
// The backend's request and result records, inside the two envelopes.
#include <optional>
#include <string>
#include <vector>

#include "core/HostRecords.h"
#include "engine/json/JsonRecord.h"

namespace pel {

template <class Request>
struct RequestBaseDTO {
  // The name matters: MaskSecrets looks for "header" to hide token and sign in the log.
  Header header;
  Request request;
  PEL_RECORD(RequestBaseDTO, header, request)
};

// NetWorkManager::Call hands its callback resultData alone, so resultCode, errMsg and success do
// not reach callers of the query methods.
template <class Result>
struct ResultBaseDTO {
  std::string resultCode;
  std::string errMsg;
  /// Absent when the answer carries none.
  std::optional<Result> resultData;
  std::string requestId;
  bool success = false;
  PEL_RECORD(ResultBaseDTO, resultCode, errMsg, resultData, requestId, success)
};

// ---- requests ----

struct QueryModelListByAirportRequest {
  std::string airportCode;
  std::string floor;
  PEL_RECORD(QueryModelListByAirportRequest, airportCode, floor)
};

struct QuerySceneListByModelRequest {
  int modelId = 0;
  PEL_RECORD(QuerySceneListByModelRequest, modelId)
};

struct QueryCouponInfoRequest {
  int couponId = 0;
  PEL_RECORD(QueryCouponInfoRequest, couponId)
};

// Both fields are int and are filled by position as {couponId, sceneId}, so swapping them would
// still compile and send each id as the other.
struct QueryCouponAvailableRequest {
  int couponId = 0;
  int sceneId = 0;
  PEL_RECORD(QueryCouponAvailableRequest, couponId, sceneId)
};

struct GainCouponRequest {
  std::vector<int> couponIds;
  int sceneId = 0;
  PEL_RECORD(GainCouponRequest, couponIds, sceneId)
};

// objectId is the name of the store's game object, or empty when that object is gone by the time
// the request is built.
struct QueryStoreIdRequest {
  std::string objectId;
  PEL_RECORD(QueryStoreIdRequest, objectId)
};

struct QueryStoreInfoRequest {
  int storeId = 0;
  PEL_RECORD(QueryStoreInfoRequest, storeId)
};

// ---- results ----

struct ModelListItem {
  std::string airportCode, arDesc, arIcon, arTitle, talvoLocation, enabled, floor, modelCode;
  int modelId = 0;
  std::string modelUrl;
  /// Map id and point id as two decimal integers joined by '&'.
  std::string projectId;
  PEL_RECORD(ModelListItem, airportCode, arDesc, arIcon, arTitle, talvoLocation, enabled, floor, modelCode, modelId,
             modelUrl, projectId)
};

struct ModelListByAirport {
  std::vector<ModelListItem> modelList;
  PEL_RECORD(ModelListByAirport, modelList)
};

// Sizes start at 0, not 1, just like positions and angles, so code that scales by a size must
// allow for zero.
struct SceneInfo {
  std::string adType;
  float angleX = 0, angleY = 0, angleZ = 0;
  int arSceneId = 0;
  std::string coverPic;
  int duration = 0;
  std::string endTime, jumpUrl, mappingNo;
  int modelId = 0;
  int num = 0;
  std::string picture;
  float positionX = 0, positionY = 0, positionZ = 0;
  int resourceCount = 0;
  std::string sceneDesc, sceneName, sceneType;
  float sizeX = 0, sizeY = 0, sizeZ = 0;
  std::string startTime, videoUrl;
  PEL_RECORD(SceneInfo, adType, angleX, angleY, angleZ, arSceneId, coverPic, duration, endTime, jumpUrl, mappingNo,
             modelId, num, picture, positionX, positionY, positionZ, resourceCount, sceneDesc, sceneName, sceneType,
             sizeX, sizeY, sizeZ, startTime, videoUrl)
};

/// IconItem, ThreeDItem and VideoItem share one shape.
struct IconItem {
  std::string resourceType;
  std::string resourceUrl;
  PEL_RECORD(IconItem, resourceType, resourceUrl)
};
// A type of its own, so a 3D list cannot be assigned to an icon list by mistake although the
// fields match.
struct ThreeDItem {
  std::string resourceType;
  std::string resourceUrl;
  PEL_RECORD(ThreeDItem, resourceType, resourceUrl)
};
struct VideoItem {
  std::string resourceType;
  std::string resourceUrl;
  PEL_RECORD(VideoItem, resourceType, resourceUrl)
};

struct PropsItem {
  std::vector<IconItem> coverPicList;
  std::vector<IconItem> gameElementsList;
  std::vector<IconItem> iconList;
  std::string mappingNo;
  std::string propsDesc;
  int propsId = 0;
  std::string propsName;
  std::string propsType;
  std::vector<ThreeDItem> threeDList;
  std::vector<VideoItem> videoList;
  PEL_RECORD(PropsItem, coverPicList, gameElementsList, iconList, mappingNo, propsDesc, propsId, propsName, propsType,
             threeDList, videoList)
};

struct ScopeListItem {
  std::string description, icon, jumpPath, limitationValue;
  int relationId = 0;
  std::string relationType, subTitle, title;
  PEL_RECORD(ScopeListItem, description, icon, jumpPath, limitationValue, relationId, relationType, subTitle, title)
};

struct GetCouponsRange {
  std::vector<std::string> descList;
  std::vector<ScopeListItem> scopeList;
  PEL_RECORD(GetCouponsRange, descList, scopeList)
};

// couponId, displayStatus, gotQuantity and the isAllowGain, isGained and isGoUse flags are int
// here, while Couponlist holds the same names as text, so the two records are not interchangeable.
// getCouponsRange is a plain member: it is present with empty lists even when nothing filled it.
struct Coupon {
  int achievePrice = 0;
  std::string appChanneName, btnDisplayValue, buttonCode, buttonValue, couponCode;
  int couponId = 0;
  std::string couponName, discountValue;
  int displayStatus = 0;
  std::string downValue, endValidDate;
  GetCouponsRange getCouponsRange;
  int gotQuantity = 0, isAllowGain = 0, isGained = 0, isGoUse = 0;
  std::string labelIcon;
  int relationId = 0;
  std::string rulesOfUse;
  int sourceId = 0, sourceType = 0;
  std::string startValidDate;
  int status = 0;
  std::string statusIcon, statusName, subTitle, subscriptIcon, unit, upperValue;
  int usageModel = 0;
  std::string useRule;
  int userCouponId = 0;
  std::string validPeriod;
  PEL_RECORD(Coupon, achievePrice, appChanneName, btnDisplayValue, buttonCode, buttonValue, couponCode, couponId,
             couponName, discountValue, displayStatus, downValue, endValidDate, getCouponsRange, gotQuantity,
             isAllowGain, isGained, isGoUse, labelIcon, relationId, rulesOfUse, sourceId, sourceType, startValidDate,
             status, statusIcon, statusName, subTitle, subscriptIcon, unit, upperValue, usageModel, useRule,
             userCouponId, validPeriod)
};

struct Store {
  int id = 0;
  std::string imageUrl, objectId, storeEnName, storeName;
  PEL_RECORD(Store, id, imageUrl, objectId, storeEnName, storeName)
};

struct VipRoom {
  int vipRoomId = 0;
  std::string vipRoomName;
  PEL_RECORD(VipRoom, vipRoomId, vipRoomName)
};

// couponList, store and vipRoom are all present whatever the resource is; those not filled in are
// an empty list or have id 0 and empty texts.
struct ResourceItem {
  std::vector<Coupon> couponList;
  /// For coupon resources, the coupon id in decimal.
  std::string resourceId;
  std::string resourceType;
  int sceneId = 0;
  int sceneResourceRelId = 0;
  Store store;
  VipRoom vipRoom;
  PEL_RECORD(ResourceItem, couponList, resourceId, resourceType, sceneId, sceneResourceRelId, store, vipRoom)
};

struct SceneListItem {
  std::vector<PropsItem> propsList;
  std::vector<ResourceItem> resourceList;
  SceneInfo sceneInfo;
  PEL_RECORD(SceneListItem, propsList, resourceList, sceneInfo)
};

// The path from this answer to a coupon is sceneList, then resourceList, then couponList.
struct SceneListByModel {
  std::vector<SceneListItem> sceneList;
  PEL_RECORD(SceneListByModel, sceneList)
};

// The default status 0 differs from 1, so a record that was not filled in reads as not gainable.
struct CouponAvailable {
  /// 1: the coupon can still be gained.
  int status = 0;
  std::string tips;
  PEL_RECORD(CouponAvailable, status, tips)
};

struct AvailableListItem {
  int couponId = 0;
  std::string couponName;
  PEL_RECORD(AvailableListItem, couponId, couponName)
};

struct GainResultListItem {
  int couponId = 0;
  /// "success" when granted.
  std::string gainResult;
  PEL_RECORD(GainResultListItem, couponId, gainResult)
};

// Results come per coupon, so one answer can grant some of the requested ids and refuse others;
// match them by couponId. Inside NetWorkManager the method of the same name hides this type, so it
// is written pel::GainCoupon there.
struct GainCoupon {
  std::vector<AvailableListItem> availableList;
  std::vector<GainResultListItem> gainResultList;
  PEL_RECORD(GainCoupon, availableList, gainResultList)
};

// This storeId is an int that fits QueryStoreInfoRequest directly, unlike the text storeId in
// StoreInfo, which needs converting first.
struct QueryStoreID {
  int storeId = 0;
  PEL_RECORD(QueryStoreID, storeId)
};

// A coupon as StoreInfo lists it, all in text: couponId must be parsed before it is compared with
// Coupon::couponId.
struct Couponlist {
  std::string btnDisplayValue, couponId, couponName, discountValue, displayStatus, endValidDate, gotQuantity,
      isAllowGain, isGained, isGoUse, relationId, startValidDate, subTitle, unit, useRule;
  PEL_RECORD(Couponlist, btnDisplayValue, couponId, couponName, discountValue, displayStatus, endValidDate, gotQuantity,
             isAllowGain, isGained, isGoUse, relationId, startValidDate, subTitle, unit, useRule)
};

// sort is text too, so ordering by it as it stands compares characters: "10" comes before "9".
struct Taglist {
  std::string sort, tagContent, tagIconUrl, tagId, tagType, tagValue;
  PEL_RECORD(Taglist, sort, tagContent, tagIconUrl, tagId, tagType, tagValue)
};

struct StoreInfo {
  std::string address, bookingFlag;
  std::vector<Couponlist> couponList;
  std::string faceImg, firstRecommend, mainCategory;
  std::vector<std::string> openTime;
  std::string prepareTime, score, storeCategory;
  /// A decimal integer.
  std::string storeId;
  std::string storeName, storeDesc;
  std::vector<Taglist> tagList;
  PEL_RECORD(StoreInfo, address, bookingFlag, couponList, faceImg, firstRecommend, mainCategory, openTime, prepareTime,
             score, storeCategory, storeId, storeName, storeDesc, tagList)
};

}  // namespace pel
