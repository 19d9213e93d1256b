/*
 * Works out the taxi form's numbers and decisions. It turns a WalkerType's tariff strings into
 * fare texts and steps the tip along with the image names of its plus and minus buttons. It maps
 * the check and send results to the form's next step and builds the order request's parameter
 * dictionary. Amounts are carried as two-decimal strings, and totals are rebuilt by reading those
 * strings back.
 */
#include "booking/taxi_info_core.h"

#include <cstdio>

#include "model/walker_type.h"
#include "server/request_params.h"

namespace tlvo::taxi_info {

namespace {

// These image names are what addTip and reduceTip hand back for the form to set on its plus and
// minus images.
constexpr const char* kAddImage = "add";
constexpr const char* kAddDisabledImage = "add_disable";
constexpr const char* kReduceImage = "reduce";
constexpr const char* kReduceDisabledImage = "reduce_disable";

std::string twoDecimals(double value) {
  char text[64];
  // snprintf never writes past the 64-byte buffer; a longer text would be cut short.
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// An amount text read as the app reads amounts: a single-precision number.
float amountOf(const std::string& text) {
  // Reading through float can add a tiny error, for example 12.35 reads back as about 12.3500004,
  // which the "%.2f" formatting rounds away again.
  return static_cast<float>(foundation::leadingNumber(text));
}

}  // namespace

Fare fare(double km, const WalkerType& taxi, long long tip) {
  const double basePrice = foundation::numberOf(taxi.base_price);
  const double baseMiles = foundation::numberOf(taxi.base_miles);
  const double perKilometre = foundation::numberOf(taxi.price_per_kilometer);
  Fare f;
  f.mileText = "行驶里程:" + twoDecimals(km) + "公里";
  // For example, with a base price of 10, base miles of 3 and 2.5 per km: at 2 km the distance
  // cash is "10.00"; at 5 km it is 10 + 2 × 2.5 = "15.00", and a tip of 10 makes the total
  // "25.00".
  if (km <= baseMiles) {
    f.distanceCash = twoDecimals(basePrice);
    f.totalCash = twoDecimals(basePrice + static_cast<double>(tip));
  } else {
    f.distanceCash = twoDecimals(basePrice + (km - baseMiles) * perKilometre);
    // Beyond the base miles, the total is built from the rounded distance text, so it matches the
    // shown fare to the fen.
    f.totalCash = twoDecimals(amountOf(f.distanceCash) + static_cast<double>(tip));
  }
  return f;
}

std::string priceText(const std::string& totalCash) {
  return "预计支付:" + totalCash + "元";
}

std::string totalAfterTip(long long tip, const std::optional<std::string>& distanceCash) {
  // With no fare measured, the total is the tip alone: a tip of 20 gives "20.00".
  return twoDecimals(static_cast<double>(tip) + (distanceCash ? amountOf(*distanceCash) : 0.0f));
}

std::string tipText(long long tip) {
  return std::to_string(tip) + "元";
}

TipChange addTip(long long tip) {
  // Adding always enables minus. Plus is disabled once the tip reaches the cap: 20 goes to 30 with
  // plus disabled, and 30 would go to 40 but is held at 30.
  TipChange change{tip + kTipStep, std::nullopt, kReduceImage};
  if (change.tip >= kTipMost) {
    change.tip = kTipMost;
    change.addImage = kAddDisabledImage;
  }
  return change;
}

TipChange reduceTip(long long tip) {
  TipChange change{tip - kTipStep, kAddImage, std::nullopt};
  // Tips move in steps of 10 from 0, so anything up to 9 means 0: 10 goes to 0 and disables minus,
  // and 0 goes to -10, which is clamped to 0. Plus is re-enabled on every reduce.
  if (change.tip <= 9) {
    change.reduceImage = kReduceDisabledImage;
    if (change.tip < 0) change.tip = 0;
  }
  return change;
}

CallGate callGate(bool loggedIn, const std::string& destinationText) {
  if (!loggedIn) return CallGate::NotLoggedIn;
  // Login is checked first, so a guest with an empty destination gets the login alert.
  if (destinationText.empty()) return CallGate::NoDestination;
  return CallGate::Check;
}

Next afterCheck(bool unpaidOrderExists) {
  return unpaidOrderExists ? Next::Unpaid : Next::Create;
}

Next afterCheckFailure(const ErrorText& error) {
  return ServerErrorCode::isLoginExpired(error) ? Next::LoginExpired : Next::Retry;
}

Next afterSendFailure(const ErrorText& error) {
  return ServerErrorCode::isLoginExpired(error) ? Next::LoginExpired : Next::FailedToast;
}

foundation::Value requestData(const OrderRequest& r) {
  foundation::Value params = RequestParams::identity(r.ownerId, r.token);
  params["start_place"] = r.startAddress;
  // Coordinates go out with only two decimals, as does the distance in km.
  params["latitude"] = twoDecimals(r.start.latitude);
  params["longitude"] = twoDecimals(r.start.longitude);
  params["dest_place"] = r.endAddress;
  params["D_latitude"] = twoDecimals(r.end.latitude);
  params["D_longitude"] = twoDecimals(r.end.longitude);
  params["type"] = r.type;
  params["other_fee"] = std::to_string(r.tip);
  params["message"] = "";
  params["distance"] = twoDecimals(r.km);
  // Without a measured fare the total is the tip alone: neither is sent then.
  if (r.distanceCash) {
    params["distance_cost"] = *r.distanceCash;
    if (r.totalCash) params["total_price"] = *r.totalCash;
  }
  // The city goes out only when the preference holds a value.
  if (!r.cityNow.is_null()) params["city_name"] = r.cityNow;
  params["payment"] = "before_trip";
  return params;
}

}  // namespace tlvo::taxi_info
