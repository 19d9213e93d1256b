/*
 * Checks the Geocoder against the gazetteer of places. Reverse lookups return the one nearest
 * place, and forward lookups match part of a name without regard to case. Each completion runs on
 * a later loop turn, never inside the call. collect() reserves a slot in answers before each
 * request; the completion fills that slot and logs its index in order, so a test sees what each
 * request got and which one answered first. reverse() and forward() clear answers, make one
 * request, drain the loop and return slot 0.
 */
#include "platform/location/geocoder.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/location/gazetteer.h"
#include "support/location_device.h"

namespace {

using location::Coordinate2D;
using location::ErrorCode;
using location::Geocoder;
using location::Placemark;

// What one completion got.
struct Answer {
  std::vector<Placemark> placemarks;
  std::optional<location::Error> error;

  // Maps each placemark to its name, or "?" when it has none, so results compare as a plain string
  // list.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& p : placemarks) out.push_back(p.name.value_or("?"));
    return out;
  }
};

class GeocoderTest : public testsupport::LocationDeviceTest {
 protected:
  // Collects answers in the order they come.
  Geocoder::Completion collect() {
    // The slot exists before the request is made. The lambda keeps its index rather than a
    // reference, since a later emplace_back may move the vector's storage.
    answers.emplace_back();
    size_t index = answers.size() - 1;
    return
        [this, index](const std::vector<Placemark>& placemarks, const std::optional<location::Error>& error) {
          answers[index] = {placemarks, error};
          // order records which request answered when, so a test can check the sequence of
          // completions.
          order.push_back(index);
        };
  }
  Answer reverse(Coordinate2D point) {
    // Only answers is cleared; order keeps growing across calls.
    answers.clear();
    geocoder.reverseGeocodeLocation(location::Location(point.latitude, point.longitude), collect());
    loop().drain();
    // If the completion never ran during the drain, slot 0 is still a default Answer: no
    // placemarks and no error.
    return answers.at(0);
  }
  Answer forward(const std::string& text) {
    answers.clear();
    geocoder.geocodeAddressString(text, collect());
    loop().drain();
    return answers.at(0);
  }

  Geocoder geocoder;
  std::vector<Answer> answers;
  std::vector<size_t> order;
};

TEST_F(GeocoderTest, ReverseGeocodingAnswersTheNearestPlaceOnALaterTurn) {
  geocoder.reverseGeocodeLocation(location::Location(22.5431, 114.0579), collect());
  EXPECT_TRUE(order.empty());  // never inside the call
  // The request counts as in progress until its completion has run.
  EXPECT_TRUE(geocoder.isGeocoding());
  loop().drain();
  EXPECT_FALSE(geocoder.isGeocoding());
  EXPECT_EQ(answers.at(0).names(), std::vector<std::string>{"深圳市民中心"});

  struct Case {
    Coordinate2D point;
    std::string nearest;
  };
  // Each point lies nearer to its named place than to any other entry in the built-in gazetteer.
  const std::vector<Case> cases = {
      {{22.6090, 114.0300}, "深圳北站"},     {{22.6400, 113.8150}, "深圳宝安国际机场"},
      {{22.5440, 114.0860}, "华强北商业街"}, {{22.5320, 114.1170}, "深圳站"},
      {{22.4840, 113.9150}, "海上世界"},
  };
  for (const Case& c : cases) {
    Answer a = reverse(c.point);
    EXPECT_FALSE(a.error) << c.nearest;
    EXPECT_EQ(a.names(), std::vector<std::string>{c.nearest});
  }
}

TEST_F(GeocoderTest, ReverseGeocodingOutsideTheCityFindsNothing) {
  // None of these points is near the city, so the search answers with no result rather than with
  // whichever entry is closest.
  for (Coordinate2D far : {Coordinate2D{30.5, 114.3}, Coordinate2D{0, 0}, Coordinate2D{23.13, 113.26}}) {
    Answer a = reverse(far);
    // ASSERT, not EXPECT, because the next line dereferences the error.
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->code, ErrorCode::geocodeFoundNoResult);
    EXPECT_TRUE(a.placemarks.empty());
  }
}

TEST_F(GeocoderTest, ForwardGeocodingSearchesNames) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"深圳北站", {"深圳北站"}},
      {"北站", {"深圳北站"}},
      {"oct-loft", {"华侨城创意文化园 OCT-LOFT"}},
      {"coastal CITY", {"海岸城购物中心 Coastal City"}},
      {"口岸", {"福田口岸", "皇岗口岸", "罗湖口岸", "深圳湾口岸"}},  // gazetteer order
  };
  for (const Case& c : cases) {
    Answer a = forward(c.text);
    EXPECT_FALSE(a.error) << c.text;
    EXPECT_EQ(a.names(), c.names) << c.text;
  }
  // An empty string matches nothing rather than every name, and "站站" is not part of any name.
  for (const char* nothing : {"广州塔", "", "站站"}) {
    Answer a = forward(nothing);
    ASSERT_TRUE(a.error) << nothing;
    EXPECT_EQ(a.error->code, ErrorCode::geocodeFoundNoResult);
  }
}

TEST_F(GeocoderTest, ANewRequestCancelsThePendingOne) {
  geocoder.reverseGeocodeLocation(location::Location(22.5431, 114.0579), collect());
  // The second request arrives while the first is pending, and so cancels it.
  geocoder.geocodeAddressString("深圳北站", collect());
  EXPECT_TRUE(geocoder.isGeocoding());
  loop().drain();

  EXPECT_EQ(order, (std::vector<size_t>{0, 1}));  // the cancelled one hears first
  ASSERT_TRUE(answers[0].error);
  EXPECT_EQ(answers[0].error->code, ErrorCode::geocodeCanceled);
  EXPECT_TRUE(answers[0].placemarks.empty());
  EXPECT_EQ(answers[1].names(), std::vector<std::string>{"深圳北站"});

  // Cancelling outright; and a request made from a completion does not cancel the one answering.
  answers.clear();
  order.clear();
  geocoder.geocodeAddressString("深圳站", collect());
  // Cancelling clears isGeocoding at once, but the cancelled completion still runs on a later
  // turn.
  geocoder.cancelGeocode();
  EXPECT_FALSE(geocoder.isGeocoding());
  loop().drain();
  ASSERT_TRUE(answers[0].error);
  EXPECT_EQ(answers[0].error->code, ErrorCode::geocodeCanceled);

  std::vector<std::string> heard;
  // The outer completion starts a new request from inside itself; both answers arrive within one
  // drain.
  geocoder.geocodeAddressString(
      "深圳站", [&](const std::vector<Placemark>& first, const std::optional<location::Error>&) {
        // at(0) and value() assume the lookup found a named place.
        heard.push_back(first.at(0).name.value());
        geocoder.geocodeAddressString(
            "欢乐谷", [&](const std::vector<Placemark>& second, const std::optional<location::Error>&) {
              heard.push_back(second.at(0).name.value());
            });
      });
  loop().drain();
  EXPECT_EQ(heard, (std::vector<std::string>{"深圳站", "欢乐谷"}));
}

TEST_F(GeocoderTest, FailsWhileOfflineOrWhenTold) {
  // With the shared reachability set to not reachable, a lookup fails with a network error instead
  // of searching.
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  Answer offline = forward("深圳北站");
  ASSERT_TRUE(offline.error);
  EXPECT_EQ(offline.error->code, ErrorCode::network);
  // Set back so the rest of this test runs online.
  net::Reachability::shared().setStatus(net::Reachability::Status::reachable);

  location::Error refused{ErrorCode::network, "refused"};
  // The forced error is static on Geocoder and reaches the completion unchanged, as the equality
  // check shows.
  Geocoder::setForcedError(refused);
  EXPECT_EQ(reverse({22.5431, 114.0579}).error, refused);
  Geocoder::setForcedError(std::nullopt);
  EXPECT_FALSE(reverse({22.5431, 114.0579}).error);
}

TEST_F(GeocoderTest, PlacemarksCarryTheirAddress) {
  Placemark civic = reverse({22.5431, 114.0579}).placemarks.at(0);
  // Street joins the thoroughfare and sub-thoroughfare. The formatted line runs country, state,
  // city, sub-locality and street together with no separators.
  EXPECT_EQ(civic.addressDictionary(), foundation::Value::parse(R"({
      "Name": "深圳市民中心", "Thoroughfare": "福中三路", "SubThoroughfare": "2012号", "SubLocality": "福田区",
      "City": "深圳市", "State": "广东省", "Country": "中国", "CountryCode": "CN", "Street": "福中三路2012号",
      "FormattedAddressLines": ["中国广东省深圳市福田区福中三路2012号"]})"));
  // Round-tripping through toValue and fromValue must give back an equal placemark.
  EXPECT_EQ(Placemark::fromValue(civic.toValue()), civic);

  // Missing parts leave their keys out and their text out of the address line.
  Placemark bare;
  bare.name = "无名路口";
  bare.thoroughfare = "滨河大道";
  bare.locality = "深圳市";
  bare.coordinate = {22.52, 114.03};
  // With no sub-thoroughfare, Street is the thoroughfare alone, and the address line is just city
  // then street.
  EXPECT_EQ(bare.addressDictionary(), foundation::Value::parse(R"({
      "Name": "无名路口", "Thoroughfare": "滨河大道", "City": "深圳市", "Street": "滨河大道",
      "FormattedAddressLines": ["深圳市滨河大道"]})"));
  EXPECT_EQ(Placemark::fromValue(bare.toValue()), bare);
}

TEST_F(GeocoderTest, TheBuiltInGazetteerCoversTheDemoCityOnly) {
  const std::vector<Placemark> places = location::Gazetteer::builtIn();
  EXPECT_GE(places.size(), 30u);
  EXPECT_LE(places.size(), 60u);
  std::set<std::string> names;
  for (const Placemark& p : places) {
    // The set catches duplicate names; its size is compared with the list's size at the end.
    names.insert(p.name.value_or(""));
    EXPECT_EQ(p.locality, "深圳市");
    EXPECT_EQ(p.administrativeArea, "广东省");
    EXPECT_EQ(p.country, "中国");
    EXPECT_TRUE(p.thoroughfare && p.subLocality) << *p.name;
    EXPECT_TRUE(p.coordinate.latitude > 22.4 && p.coordinate.latitude < 22.9) << *p.name;
    EXPECT_TRUE(p.coordinate.longitude > 113.7 && p.coordinate.longitude < 114.65) << *p.name;
    // Each place is the nearest one to itself: no two share a spot.
    EXPECT_EQ(reverse(p.coordinate).names(), std::vector<std::string>{*p.name});
  }
  EXPECT_EQ(names.size(), places.size());
}

TEST_F(GeocoderTest, AnotherListOfPlacesCanStandInForTheCity) {
  Placemark tower;
  tower.name = "广州塔";
  tower.locality = "广州市";
  tower.administrativeArea = "广东省";
  tower.country = "中国";
  tower.coordinate = {23.1065, 113.3245};
  // setPlaces replaces the shared gazetteer's places, so later lookups in this test search only
  // this one entry.
  location::Gazetteer::shared().setPlaces({tower});
  EXPECT_EQ(forward("广州塔").placemarks, std::vector<Placemark>{tower});
  // The built-in names went with the old list.
  EXPECT_EQ(forward("深圳北站").error->code, ErrorCode::geocodeFoundNoResult);
}

}  // namespace
