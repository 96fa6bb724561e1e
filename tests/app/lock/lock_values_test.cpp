/*
 * Pins down how the lock model turns loosely typed JSON into values: touches, finished sessions
 * and the kinds of touch point. Time fields are rounded to a whole number and minutes are cut to
 * one. A number of the wrong kind or size throws ZuveziTypeError in the main fields, while
 * optional times such as the relock moment and the session's end become none instead.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/data/lockmodel/Tikpunt.h"
#include "app/data/lockmodel/ZuveziSession.h"
#include "app/data/lockmodel/ZuveziTap.h"

namespace vamsu::app {
namespace {

Moment ms(std::int64_t millis) { return momentOfMicros(millis * 1000); }

TEST(ZuveziTapValues, NumbersThatDoNotFitAreTheWrongKindAndTheOptionalTimeIsNone) {
  // The limits differ per field: 18446744073709551615 exceeds a signed 64-bit time, 3e9 exceeds an
  // int, and 9223372036854775807 would fit 64 bits but is too large for "grens".
  for (const char* bad : {R"({"op": 1e300})", R"({"op": -1e300})", R"({"op": 18446744073709551615})",
                          R"({"minuten": 3e9})", R"({"seconden": -3e9})", R"({"beurt": 1e300})",
                          R"({"grens": 9223372036854775807})", R"({"code": 5})", R"({"vak": []})"}) {
    EXPECT_THROW(ZuveziTap::fromMap(Json::parse(bad)), ZuveziTypeError) << bad;
  }
  // JSON text has no NaN, so this value is built by hand.
  Json nan = Json::object({{"op", std::numeric_limits<double>::quiet_NaN()}});
  EXPECT_THROW(ZuveziTap::fromMap(nan), ZuveziTypeError);

  EXPECT_EQ(ZuveziTap::fromMap(Json::parse(R"({"weerOpSlot": 1e300})")).relock, std::nullopt);
  EXPECT_EQ(ZuveziTap::fromMap(Json::parse(R"({"weerOpSlot": -0.5})")).relock, ms(-1)) << "half away from zero";
  // The time rounds up to 2147483649, while the minutes are cut to 2147483647, the largest int,
  // and so still fit.
  EXPECT_EQ(ZuveziTap::fromMap(Json::parse(R"({"op": 2147483648.5, "minuten": 2147483647.9})")).at, 2147483649);
  EXPECT_EQ(ZuveziTap::fromMap(Json::parse(R"({"verloren": [7, "Tikpunt", 7.5, null]})")).lost,
            (QStringList{"7", "Tikpunt", "7.5", "null"}));
  EXPECT_EQ(ZuveziTap::fromMap(Json::parse(R"({"vak": null, "code": null, "op": null})")), ZuveziTap());
}

TEST(ZuveziTapValues, WithCode) {
  ZuveziTap coded;
  coded.code = QStringLiteral("A1");
  coded.turn = 2;
  // A code that is already there wins, and the touch comes back unchanged.
  EXPECT_EQ(ZuveziTap::withCode(coded, QStringLiteral("B2")), coded);

  ZuveziTap tap;
  tap.at = 5;
  tap.outcome = QStringLiteral("aan");
  tap.minutes = 3;
  tap.seconds = 4;
  tap.course = QStringLiteral("Wis");
  tap.locked = true;
  tap.routine = true;
  tap.relock = ms(9);
  tap.table = true;
  tap.turn = 2;
  tap.limit = 3;
  tap.lost = {QStringLiteral("p1")};
  tap.device = QStringLiteral("mac");
  EXPECT_EQ(ZuveziTap::withCode(tap, std::nullopt), tap);

  // Adding a code also resets the turn, the limit, the lost points and the device; the other
  // fields carry over.
  ZuveziTap expected = tap;
  expected.code = QStringLiteral("B2");
  expected.turn = 0;
  expected.limit = 0;
  expected.lost.clear();
  expected.device.reset();
  EXPECT_EQ(ZuveziTap::withCode(tap, QStringLiteral("B2")), expected);
}

TEST(ZuveziSessionValues, ReadsAFinishedSession) {
  EXPECT_EQ(ZuveziSession::fromMap(Json::parse(R"({"start": 1000.4})")),
            (ZuveziSession{"", ms(1000), std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt}));
  // 61000.5 rounds to 61001 and 1.9 minutes are cut to 1; an empty "sessie" and a numeric "taak"
  // both become none.
  EXPECT_EQ(ZuveziSession::fromMap(Json::parse(R"({"id": "a", "start": 1000, "eind": 61000.5, "minuten": 1.9,
      "vak": "Wis", "sessie": "", "taak": 3, "vroeg": true, "bron": "tik"})")),
            (ZuveziSession{"a", ms(1000), ms(61001), 1, QString("Wis"), std::nullopt, std::nullopt}));
  // An end out of range is dropped, while the same number as start throws below.
  EXPECT_EQ(ZuveziSession::fromMap(Json::parse(R"({"eind": 1e300})")).end, std::nullopt);
  for (const char* bad : {R"({"id": 5})", R"({"start": "nu"})", R"({"start": 1e300})", R"({"minuten": "25"})",
                          R"({"minuten": 1e10})", "[]"}) {
    EXPECT_THROW(ZuveziSession::fromMap(Json::parse(bad)), ZuveziTypeError) << bad;
  }
}

TEST(TikpuntPieceValues, ParsesExactNamesOnly) {
  EXPECT_EQ(TikpuntPiece::parse(Json("pas")), TikpuntPiece(TikpuntPiece::Pas));
  EXPECT_EQ(TikpuntPiece::parse(Json("blok")), TikpuntPiece(TikpuntPiece::Blok));
  EXPECT_EQ(TikpuntPiece::parse(Json("sleutelhanger")), TikpuntPiece(TikpuntPiece::Sleutelhanger));
  for (const Json& other : {Json("Pas"), Json(), Json(1), Json(""), Json::array({"pas"})}) {
    EXPECT_EQ(TikpuntPiece::parse(other), std::nullopt) << other.dump();
  }
  EXPECT_EQ(TikpuntPiece(TikpuntPiece::Sleutelhanger).name(), "sleutelhanger");
}

}  // namespace
}  // namespace vamsu::app
