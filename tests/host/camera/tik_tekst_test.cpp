/*
 * Checks the reading of the name on a card in three stages: whether a read string is the name,
 * whether a box holds light print on a dark ground, and whether look() finds both in a whole
 * picture. The first two need no text reader and use strings and drawn blocks. The fixture then
 * runs a real TextReader on generated frames, turned and with a busy background, and expects a
 * result only for light letters in an allowed orientation.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "host/camera/TikTekst.h"
#include "platform/camera/TextReader.h"
#include "tests/support/TouchpointFrames.h"

namespace vamsu::host {
namespace {

using camera::Orientation;
using testing::Shot;
using testing::touchpointFrame;

// Signs other than letters drop out, so the name passes with dashes between its letters. One
// letter missing or added is accepted, two are not. One changed letter is not accepted everywhere:
// TXRLU passes, TIRXU does not.
TEST(TikTekst, IsNameTakesTheNameWithOneLetterMisreadOrMissing) {
  struct Case {
    const char* read;
    bool name;
  } cases[] = {
      {"tirlu", true},        {"TIRLU", true},  {"TXRLU", true},    {"TRLU", true},
      {"T1RLU", true},        {"IRLU", true},   {"TIRL", true},     {"TIRLUX", true},
      {"T-I-R-L-U", true},    {"TIRLU.", true}, {"TIRL0", true},    {"TIR", false},
      {"TIRXU", false},       {"ATIRLUB", false}, {"TIRLU TIRLU", false}, {"", false},
      {"123 !?", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TikTekst::isName(QString::fromUtf8(c.read)), c.name) << c.read;
}

// A grey picture filled with `ground`, with a block of `ink` in its middle
// that covers a quarter of it.
QImage greyBlock(int size, int ground, int ink) {
  QImage picture(size, size, QImage::Format_RGB32);
  picture.fill(qRgb(ground, ground, ground));
  // At size 40 the block runs from pixel 10 to 29 both ways, which leaves a border of plain ground
  // for the outline.
  QPainter(&picture).fillRect(size / 4, size / 4, size / 2, size / 2, QColor(ink, ink, ink));
  return picture;
}

TEST(TikTekst, LightOnDarkNeedsContrastAndADarkOutline) {
  // Boxes are given as fractions of the picture, so this one covers all of it and its outline is
  // the ground.
  const QRectF whole(0, 0, 1, 1);
  EXPECT_FALSE(TikTekst::lightOnDark(greyBlock(40, 30, 53), whole)) << "23 apart: too little contrast";
  EXPECT_TRUE(TikTekst::lightOnDark(greyBlock(40, 30, 54), whole)) << "24 apart, dark outline";
  EXPECT_FALSE(TikTekst::lightOnDark(greyBlock(40, 54, 30), whole)) << "24 apart, light outline";
  // Three pixels across or down are never enough, however clear the print.
  const QImage clear = greyBlock(100, 0, 255);
  // On a picture of 100 pixels a side of 0.03 is three pixels. The clear contrast rules out any
  // other reason for the refusal.
  EXPECT_FALSE(TikTekst::lightOnDark(clear, QRectF(0.25, 0.25, 0.03, 0.5)));
  EXPECT_FALSE(TikTekst::lightOnDark(clear, QRectF(0.25, 0.25, 0.5, 0.03)));
  // Spans 20 to 80 around a block from 25 to 75, so the outline of the box lies on the dark
  // ground.
  EXPECT_TRUE(TikTekst::lightOnDark(clear, QRectF(0.2, 0.2, 0.6, 0.6)));
  // The box counts from the bottom: the lower left quarter holds only ground.
  QImage lower = greyBlock(100, 0, 0);
  QPainter(&lower).fillRect(0, 0, 50, 50, Qt::white);
  EXPECT_FALSE(TikTekst::lightOnDark(lower, QRectF(0, 0, 0.5, 0.5)));
}

class TikTekstReading : public ::testing::Test {
 protected:
  // Declared before `tekst`, which is built from it and must not outlive it.
  camera::TextReader reader;
  TikTekst tekst{reader};
};

TEST_F(TikTekstReading, FindsLightLettersOnADarkCardInEachOrientation) {
  // Stops here when the reader cannot work, as each look below would then fail for that reason
  // alone.
  ASSERT_TRUE(reader.ready());
  // A card that stands at an orientation is turned upright by it.
  const std::pair<Orientation, double> ways[] = {
      {Orientation::up, 0}, {Orientation::right, -90}, {Orientation::down, 180}, {Orientation::left, 90}};
  for (bool busy : {false, true}) {
    for (const auto& [way, tilt] : ways) {
      // Four degrees off in each case, so the orientation has to be the nearest quarter turn: a
      // tilt of -86 still counts as right.
      const QImage frame = touchpointFrame(Shot{.busy = busy, .tilt = tilt + 4, .blur = 0.8, .noise = 4});
      const TikTekst::Seen seen = tekst.look(frame, std::nullopt);
      EXPECT_TRUE(seen.found) << "busy " << busy << " tilt " << tilt;
      EXPECT_EQ(seen.orientation, way) << "busy " << busy << " tilt " << tilt;
      EXPECT_FALSE(seen.darkOnLight);
      EXPECT_LE(seen.texts.size(), 4u);
      // Given its orientation, it reads in that one alone.
      EXPECT_TRUE(tekst.look(frame, way).found);
    }
  }
}

TEST_F(TikTekstReading, SetsDarkLettersOnALightCardAside) {
  for (bool busy : {false, true}) {
    // Such a card is reported through its own flag, not as found, and gives no orientation, so a
    // caller can tell it from an empty picture.
    const TikTekst::Seen seen = tekst.look(touchpointFrame(Shot{.lightOnDark = false, .busy = busy}), std::nullopt);
    EXPECT_FALSE(seen.found) << busy;
    EXPECT_FALSE(seen.orientation.has_value());
    EXPECT_TRUE(seen.darkOnLight) << busy;
  }
}

TEST_F(TikTekstReading, ReadsNothingWithoutACardOrInAnotherOrientation) {
  const TikTekst::Seen empty = tekst.look(touchpointFrame(Shot{.card = false, .busy = true}), std::nullopt);
  EXPECT_FALSE(empty.found);
  EXPECT_FALSE(empty.darkOnLight);
  // A tilt of 90 stands at left, so a look limited to up must miss a card that a free look would
  // find.
  EXPECT_FALSE(tekst.look(touchpointFrame(Shot{.tilt = 90}), Orientation::up).found);
}

}  // namespace
}  // namespace vamsu::host
