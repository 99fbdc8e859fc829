/*
 * Builds the user record by moving the given texts into its fields, and formats it as one line for
 * the log.
 */
#include "positioning/client/VPASUserData.h"

#include "positioning/engine/ARDebugBAR.h"

namespace pel::TalvoARInternal {

VPASUserData::VPASUserData(std::string userID, std::string phoneType, std::string functionInfo, std::string appVersion)
    : m_phoneType(std::move(phoneType)),
      m_userID(std::move(userID)),
      m_functionInfo(std::move(functionInfo)),
      m_appVersion(std::move(appVersion)) {
  ARDebugBAR::Log("VPASUserData Construct !!!");
}

// Leaves out m_functionInfo, which has no getter either.
std::string VPASUserData::ToString() const {
  return "PhoneType = " + m_phoneType + ":UserID = " + m_userID + ":AppVersion = " + m_appVersion;
}

}  // namespace pel::TalvoARInternal
