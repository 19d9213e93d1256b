#pragma once

namespace tlvo {

// Every preference key of the app (foundation::Preferences::standard()), with who writes it and who
// reads it. The request parameters with the same texts ("phone", "password", ...) are separate
// constants of the requests that send them.
struct UserDefaultsKeys {
  // The customer id of the login reply ("data"/"owner"/"id", normally a number). Written by a
  // successful login; read by every request of a signed-in customer ("owner_id"), the order cache
  // (as an integer), saved routes and profile edit; removed by both logouts.
  static constexpr const char* kUserId = "userid";
  // The customer's token. Written by a successful login; read by every request of a signed-in
  // customer ("token"); removed by both logouts. Kept in the credential store.
  static constexpr const char* kUserToken = "usertoken";
  // The customer's phone. Written by a successful login; read by the automatic login, coupon-list
  // requests, the cargo order form and profile edit; removed by both logouts.
  static constexpr const char* kPhoneNumber = "phoneNumber";
  // The password as the login sent it. Written by a successful login; read by the automatic login;
  // removed by both logouts. Kept in the credential store.
  static constexpr const char* kPassword = "password";
  // The customer's name. Written by login and profile update; read by the side menu, my-info,
  // profile edit and the cargo order form; removed only by the router's logout.
  static constexpr const char* kName = "name";
  // Written by login and profile update; read by profile edit; removed only by LoginUtil's logout.
  static constexpr const char* kEmail = "email";
  // The avatar URL. Written by login, profile update and avatar upload; read by the side menu,
  // my-info and profile edit; removed by both logouts.
  static constexpr const char* kPortrait = "portrait";
  // Written by profile update; nothing reads it; never removed.
  static constexpr const char* kPhone = "phone";
  // Flag: YES after login, registration and profile update, NO after either logout. Read by the
  // login gates of the screens.
  static constexpr const char* kIsLogin = "islogin";
  // The push token in upper-case hexadecimal (or the failed-registration token). Written by push
  // registration; read by the push installation at login and the SMS-code requests.
  static constexpr const char* kDeviceToken = "deviceToken";
  // The integer "verify_id" of an SMS-code reply; read by registration and password reset.
  static constexpr const char* kVerifyId = "verify_id";
  // The city of the last reverse-geocoded placemark. Written by the home map, the stop editor and
  // the address pickers; read by them, the taxi form and the estimate ("city_name").
  static constexpr const char* kCityNow = "cityNow";
  // The position read during a car-type fetch (float numbers); written and read by that fetch.
  static constexpr const char* kLatitudeNow = "latitude_now";
  static constexpr const char* kLongitudeNow = "longitude_now";
  // Text "0" or "1"; written and read by the map settings screen.
  static constexpr const char* kAutoState = "autoState";
  // Never written; read by the map view set-up.
  static constexpr const char* kMapType = "map_type";
};

}  // namespace tlvo
