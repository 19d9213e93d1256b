/*
 * Turns the shared Device's state into fixes and failures for one delegate, each delivered on a
 * later turn of the main run loop. startUpdatingLocation attaches the manager to the device, and
 * deviceChanged, private to the manager and its friend Device, re-reads the device when it
 * changes; both compare the current access with the last one seen in access_ and post either a fix
 * or a denied failure. Posted fixes carry a generation number, so a stop or a newer scheduleFix
 * turns older posts into no-ops. Posted work holds only a weak pointer, so a manager released in
 * the meantime gets nothing.
 */
#include "platform/location/location_manager.h"

#include "platform/foundation/run_loop.h"

namespace location {

namespace {

// How good the stand-in's fixes claim to be, in metres.
constexpr double kFixHorizontalAccuracy = 5;
constexpr double kFixVerticalAccuracy = 8;

}  // namespace

// Built only through a shared_ptr because startUpdatingLocation and the posted callbacks rely on
// shared_from_this and weak_from_this; make_shared could not reach the private constructor.
std::shared_ptr<LocationManager> LocationManager::create() {
  return std::shared_ptr<LocationManager>(new LocationManager());
}

bool LocationManager::locationServicesEnabled() {
  return Device::shared().servicesEnabled();
}

AuthorizationStatus LocationManager::authorizationStatus() {
  return Device::shared().authorizationStatus();
}

void LocationManager::requestWhenInUseAuthorization() {
  requestAuthorization(AuthorizationRequest::whenInUse);
}

void LocationManager::requestAlwaysAuthorization() {
  requestAuthorization(AuthorizationRequest::always);
}

void LocationManager::requestAuthorization(AuthorizationRequest request) {
  Device::shared().recordRequest(request);
}

// Granted wins over everything else: if the device can deliver fixes, the status and the services
// switch are not consulted. Otherwise services off, restricted or denied mean denied, and any
// other case, such as a status still undetermined, stays undetermined so that no failure is
// reported yet.
LocationManager::Access LocationManager::currentAccess() {
  const Device& device = Device::shared();
  if (device.canDeliverFixes()) return Access::granted;
  AuthorizationStatus status = device.authorizationStatus();
  if (!device.servicesEnabled() || status == AuthorizationStatus::restricted ||
      status == AuthorizationStatus::denied) {
    return Access::denied;
  }
  return Access::undetermined;
}

void LocationManager::startUpdatingLocation() {
  Device::shared().attach(shared_from_this());
  updating_ = true;
  lastDelivered_.reset();  // every start brings a fresh fix
  // Stored so deviceChanged can tell a real transition from a repeat. With undetermined access
  // nothing is posted here; the fix comes from deviceChanged once access turns granted.
  access_ = currentAccess();
  if (access_ == Access::granted) scheduleFix();
  if (access_ == Access::denied) scheduleFailure();
}

void LocationManager::stopUpdatingLocation() {
  updating_ = false;
  ++fixGeneration_;  // a fix already on its way is not delivered
}

std::optional<Location> LocationManager::location() const {
  const Device& device = Device::shared();
  return device.canDeliverFixes() ? device.lastFix() : std::nullopt;
}

void LocationManager::deviceChanged() {
  if (!updating_) return;
  Access before = access_;
  access_ = currentAccess();
  if (access_ == Access::granted) {
    // Only on a transition into granted is the last delivered fix forgotten, so the first fix
    // after gaining access is sent even if the position has not moved; while access stays granted
    // the distance filter keeps applying.
    if (before != Access::granted) lastDelivered_.reset();
    scheduleFix();
  } else if (access_ == Access::denied && before != Access::denied) {
    scheduleFailure();
  }
}

void LocationManager::scheduleFix() {
  // Each schedule bumps the generation, so of several fixes posted in one turn only the newest
  // delivers; the earlier ones see a stale number and return.
  uint64_t generation = ++fixGeneration_;
  std::weak_ptr<LocationManager> weak = weak_from_this();
  foundation::RunLoop::main().post([weak, generation] {
    if (auto self = weak.lock()) self->deliverFix(generation);
  });
}

void LocationManager::deliverFix(uint64_t generation) {
  Device& device = Device::shared();
  // Everything is rechecked at delivery because the post may run after a stop, a newer schedule or
  // a loss of access.
  if (generation != fixGeneration_ || !updating_ || !device.canDeliverFixes()) return;
  Coordinate2D position = device.position();
  if (lastDelivered_) {
    Coordinate2D last = lastDelivered_->coordinate();
    // Equal positions are skipped even with kDistanceFilterNone (-1), where any other distance
    // passes. With a filter of 50, a move of 30 m is dropped and lastDelivered_ stays put, so
    // further moves are measured against the old fix.
    if (position == last || distanceBetween(last, position) < distanceFilter_) return;
  }
  Location fix(position, 0, kFixHorizontalAccuracy, kFixVerticalAccuracy, -1, -1,
               foundation::RunLoop::main().now());
  lastDelivered_ = fix;
  // The device keeps the fix too, and location() reports it to any manager.
  device.setLastFix(fix);
  if (auto delegate = delegate_.lock()) delegate->locationManagerDidUpdateLocations(*this, {fix});
}

void LocationManager::scheduleFailure() {
  std::weak_ptr<LocationManager> weak = weak_from_this();
  foundation::RunLoop::main().post([weak] {
    auto self = weak.lock();
    // Rechecked on the run loop: a stop, or access no longer denied by this turn, cancels the
    // failure.
    if (!self || !self->updating_ || currentAccess() != Access::denied) return;
    if (auto delegate = self->delegate_.lock()) {
      delegate->locationManagerDidFailWithError(*self, Error::withCode(ErrorCode::denied));
    }
  });
}

}  // namespace location
