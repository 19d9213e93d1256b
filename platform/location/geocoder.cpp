/*
 * Answers geocoding requests from the gazetteer on a later main-loop turn. start cancels any
 * pending request and makes a shared Request holding the completion. The geocoder keeps only a
 * weak handle to it, while the posted task owns it. When the task runs, the first matching case
 * answers: cancelled, forced error, unreachable network, empty lookup, and otherwise the
 * placemarks. Because the task owns the request, the completion still runs after the Geocoder is
 * destroyed.
 */
#include "platform/location/geocoder.h"

#include <cctype>
#include <limits>

#include "platform/foundation/run_loop.h"
#include "platform/location/gazetteer.h"
#include "platform/net/reachability.h"

namespace location {

namespace {

// Shared by every geocoder for the whole process; setForcedError replaces it.
std::optional<Error>& forcedError() {
  static std::optional<Error> error;
  return error;
}

// Only bytes below 0x80 are lowered, so multibyte UTF-8 text such as 深圳 passes unchanged and still
// matches byte for byte.
std::string foldAscii(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x80)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

std::vector<Placemark> nearestPlace(Coordinate2D point) {
  const Placemark* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const Placemark& place : Gazetteer::shared().places()) {
    double d = distanceBetween(point, place.coordinate);
    // Strict less-than keeps the first of equally near places.
    if (d < best) {
      best = d;
      nearest = &place;
    }
  }
  // An empty gazetteer gives no places, and so does a nearest place beyond 20,000 m.
  if (!nearest || best > Geocoder::kCoverageMetres) return {};
  return {*nearest};
}

std::vector<Placemark> placesNamed(const std::string& text) {
  std::string wanted = foldAscii(text);
  // Empty text matches nothing rather than every place.
  if (wanted.empty()) return {};
  std::vector<Placemark> found;
  for (const Placemark& place : Gazetteer::shared().places()) {
    if (place.name && foldAscii(*place.name).find(wanted) != std::string::npos) found.push_back(place);
  }
  return found;
}

}  // namespace

struct Geocoder::Request {
  Completion completion;
  bool cancelled = false;
  bool answering = false;
};

void Geocoder::setForcedError(std::optional<Error> error) {
  forcedError() = std::move(error);
}

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
  Coordinate2D point = location.coordinate();
  start([point] { return nearestPlace(point); }, std::move(completion));
}

void Geocoder::geocodeAddressString(const std::string& address, Completion completion) {
  start([address] { return placesNamed(address); }, std::move(completion));
}

void Geocoder::cancelGeocode() {
  // A request whose task has already begun is not marked. So cancelling from inside its own
  // completion does not change the answer it is giving.
  if (auto request = pending_.lock(); request && !request->answering) request->cancelled = true;
  pending_.reset();
}

bool Geocoder::isGeocoding() const {
  auto request = pending_.lock();
  return request && !request->cancelled && !request->answering;
}

void Geocoder::start(std::function<std::vector<Placemark>()> lookup, Completion completion) {
  cancelGeocode();
  auto request = std::make_shared<Request>();
  request->completion = std::move(completion);
  pending_ = request;
  foundation::RunLoop::main().post([request, lookup = std::move(lookup)] {
    // Set before the completion runs, so that during it isGeocoding reads false and cancelGeocode
    // leaves this request alone.
    request->answering = true;
    if (!request->completion) return;
    if (request->cancelled) {
      request->completion({}, Error::withCode(ErrorCode::geocodeCanceled));
    } else if (forcedError()) {
      request->completion({}, *forcedError());
    } else if (!net::Reachability::shared().isReachable()) {
      request->completion({}, Error::withCode(ErrorCode::network));
    } else if (std::vector<Placemark> placemarks = lookup(); placemarks.empty()) {
      request->completion({}, Error::withCode(ErrorCode::geocodeFoundNoResult));
    } else {
      request->completion(placemarks, std::nullopt);
    }
  });
}

}  // namespace location
