#pragma once
// The user record handed field by field to the native positioning library.
#include <string>

namespace pel::TalvoARInternal {

class VPASUserData {
 public:
  /// Logs "VPASUserData Construct !!!".
  VPASUserData(std::string userID, std::string phoneType, std::string functionInfo, std::string appVersion);

  const std::string& PhoneType() const { return m_phoneType; }
  void PhoneType(std::string value) { m_phoneType = std::move(value); }
  const std::string& UserID() const { return m_userID; }
  void UserID(std::string value) { m_userID = std::move(value); }
  /// Write-only.
  void FunctionInfo(std::string value) { m_functionInfo = std::move(value); }
  const std::string& AppVersion() const { return m_appVersion; }
  void AppVersion(std::string value) { m_appVersion = std::move(value); }

  /// "PhoneType = <p>:UserID = <u>:AppVersion = <v>".
  std::string ToString() const;

 private:
  std::string m_phoneType;
  std::string m_userID;
  std::string m_functionInfo;
  std::string m_appVersion;
};

}  // namespace pel::TalvoARInternal
