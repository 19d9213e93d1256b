/*
 * Holds per-language key-to-text tables and a lookup over them. Both tables are built once inside
 * a function-local static list. getString always reads the first table, the simplified Chinese
 * one, so the English table is built but never used for lookups.
 */
#include "navigation/language_manager.h"

namespace tlvo {

// An absent key gives nullopt rather than the key or an empty string.
std::optional<std::string> LanguageContent::getString(const std::string& key) const {
  auto it = m_contentDic.find(key);
  if (it == m_contentDic.end()) return std::nullopt;
  return it->second;
}

ChineseSimplifiedContent::ChineseSimplifiedContent() {
  m_contentDic = {
      {"Taluvo Run", "塔卢沃快跑"},
      {"Home", "主界面"},
      {"Login", "登 录"},
      {"Register", "注 册"},
      {"UserRegister", "用户注册"},
      {"EnterUserName", "输入用户名称"},
      {"EnterThePhoneNumberToRegister", "输入手机号码注册"},
      {"EnterLoginPassword", "输入登录密码"},
      {"EnterCAPTCHA", "输入验证码"},
      {"GetCAPTCHA", "获取验证码"},
      {"Sure", "确定"},
      {"Second", "秒"},
      {"SignIn", "验证登录"},
      {"PleaseEnterYourPhoneNumber", "请输入手机号码"},
      {"PleaseEnterPassword", "请输入密码"},
      {"L_Register", "注册"},
      {"L_userProtocol1", "点击登录，即表示您同意"},
      {"L_userProtocol2", "<塔卢沃快跑用户协议>"},
      {"UserProtocol", "用户协议"},
      {"ForgetPassword", "找回密码"},
      {"PhoneNumber", "电话号码"},
      {"SMS CAPTCHA", "短信验证码"},
      {"NewPassword", "新密码"},
      {"ConfirmNewPassword", "确认新密码"},
      {"HelpMeBuy", "帮我买"},
      {"HelpMeSend", "帮我送"},
      {"NowCallCar", "现在叫车"},
      {"TradeName", "商品名称"},
  };
}

// Built with the Chinese table but never consulted.
EnglishContent::EnglishContent() {
  // This table has no "HelpMeBuy", "HelpMeSend" or "NowCallCar" entries. Its "Second" entry is
  // "S".
  m_contentDic = {
      {"Taluvo Run", "Taluvo Run"},
      {"Home", "Home"},
      {"Login", "Login"},
      {"Register", "Register"},
      {"UserRegister", "Register"},
      {"EnterUserName", "Enter user name"},
      {"EnterThePhoneNumberToRegister", "Enter the phone number to register"},
      {"EnterLoginPassword", "Enter login password"},
      {"EnterCAPTCHA", "Enter CAPTCHA"},
      {"GetCAPTCHA", "Get CAPTCHA"},
      {"Sure", "Sure"},
      {"Second", "S"},
      {"SignIn", "Sign in"},
      {"PleaseEnterYourPhoneNumber", "Please enter your phone number"},
      {"PleaseEnterPassword", "Please enter your password"},
      {"L_Register", "Register"},
      {"L_userProtocol1", "Click login to agree"},
      {"L_userProtocol2", "< taluvo run user protocol >"},
      {"UserProtocol", "User protocol"},
      {"ForgetPassword", "Forget password"},
      {"PhoneNumber", "Phone number"},
      {"SMS CAPTCHA", "SMS CAPTCHA"},
      {"NewPassword", "New password"},
      {"ConfirmNewPassword", "Confirm new password"},
      {"TradeName", "Trade name"},
  };
}

const std::vector<std::shared_ptr<LanguageContent>>& LanguageManager::tables() {
  // The static list is built once, on the first call, in a fixed order: Chinese first, then
  // English.
  static const std::vector<std::shared_ptr<LanguageContent>> list = {
      std::make_shared<ChineseSimplifiedContent>(),
      std::make_shared<EnglishContent>(),
  };
  return list;
}

void LanguageManager::Singleton() {
  // Only forces the table list to be built; it returns nothing.
  tables();
}

std::optional<std::string> LanguageManager::getString(const std::string& key) {
  Singleton();
  // front() is always the Chinese table, so a key missing there gives nullopt. For example, "Home"
  // returns the Chinese entry even though the English table holds "Home".
  return tables().front()->getString(key);
}

}  // namespace tlvo
