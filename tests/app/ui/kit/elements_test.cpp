#include <QAccessible>
#include <QApplication>
#include <QWheelEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/study/StudyRows.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/BrandLogo.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/kit/SampleRows.h"
#include "app/ui/kit/ScrollColumn.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"
#include "app/ui/root/VamsuApp.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::kDesktopSize;
using testing::kPhoneSize;
using testing::ScopedEnv;
using testing::PaintCounter;
using testing::ScreenHarness;

// Lets the mounted page lay out and paint.
void show(ScreenHarness& screen) {
  screen.grab();
  screen.settle();
}

// A course name of 10 MB held the window for 23 s and took 914 MB: a text is
// cut to what its lines could ever show before it is shaped or measured.
TEST(KitText, AHugeTextIsCutBeforeItIsLaidOut) {
  TextStyle style;
  style.family = QStringLiteral("Inter");
  const QString huge = QStringLiteral("mmmmmmm ").repeated(1'250'000);
  EXPECT_LE(KitText::naturalWidth(huge, style), KitText::naturalWidth(huge.left(1'001), style));
  const KitText::Block all = KitText::layout(huge, style, 400, 0);
  EXPECT_LE(all.lines.size(), KitText::layout(huge.left(20'001), style, 400, 0).lines.size());
  ASSERT_FALSE(all.lines.isEmpty());
  EXPECT_TRUE(all.lines.last().endsWith(QChar(0x2026)));
  const KitText::Block two = KitText::layout(huge, style, 400, 2);
  ASSERT_EQ(two.lines.size(), 2);
  EXPECT_TRUE(two.lines.last().endsWith(QChar(0x2026)));
  // A letter outside the basic plane is never cut in half.
  QString faces;
  for (int i = 0; i < 3'000; ++i) faces += QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString shown = KitText::shownPart(faces, 1);
  EXPECT_FALSE(shown.at(shown.size() - 2).isHighSurrogate());
  KitLabel label(huge, [style](const QWidget*) { return style; }, 0);
  EXPECT_LE(label.accessibleName().size(), 20'001);
}

// A text breaks between words only; a word wider than the line is made
// smaller where the label may do so, and cut at its end where it may not,
// never split over two lines.
TEST(KitText, ALineBreaksBetweenWordsAndALongWordIsScaledOrCut) {
  TextStyle style;
  style.family = QStringLiteral("Inter");
  style.size = 20;
  const double word = KitText::naturalWidth(QStringLiteral("Synchroniseren"), style);
  const KitText::Block block = KitText::layout(QStringLiteral("Synchroniseren via de cloudmap"), style, word * 0.6, 3);
  ASSERT_FALSE(block.lines.isEmpty());
  EXPECT_TRUE(block.lines.first().endsWith(QChar(0x2026))) << block.lines.first().toStdString();
  EXPECT_TRUE(QStringLiteral("Synchroniseren").startsWith(block.lines.first().chopped(1)));
  for (const QString& line : block.lines) EXPECT_LE(KitText::naturalWidth(line, style), word * 0.6 + 0.5);
  const KitText::Block two = KitText::layout(QStringLiteral("Synchroniseren via de cloudmap"), style, word + 4, 3);
  EXPECT_EQ(two.lines.first(), QStringLiteral("Synchroniseren"));

  EXPECT_NEAR(KitText::widestWord(QStringLiteral("de Synchroniseren via"), style), word, 0.5);
  const TextStyle fitted = KitText::fitWords(style, QStringLiteral("Synchroniseren via"), word * 0.8);
  EXPECT_LT(fitted.scale, style.scale);
  EXPECT_LE(KitText::widestWord(QStringLiteral("Synchroniseren"), fitted), word * 0.8 + 0.5);
  EXPECT_EQ(KitText::fitWords(style, QStringLiteral("Synchroniseren"), word * 0.1).scale, style.scale * 0.5)
      << "never below half its size";
  EXPECT_EQ(KitText::fitWords(style, QStringLiteral("kort"), word).scale, style.scale);

  // A label that wraps scales its long word down and keeps it whole.
  KitLabel label(QStringLiteral("Synchroniseren"), [style](const QWidget*) { return style; }, 2);
  label.resize(int(word * 0.8), 100);
  EXPECT_EQ(label.shownLines(), QStringList{QStringLiteral("Synchroniseren")});
}

TEST(AppIcon, PaintsInTheThemesTextAndFollowsTheLook) {
  ScreenHarness screen;
  screen.start();
  auto* icon = screen.mount(new AppIcon(AppIcons::gear, 24, screen.place()));
  auto* accent = screen.mount(new AppIcon(AppIcons::fillIn, 14, screen.place(), role(&AppColors::accent)));
  EXPECT_EQ(icon->painter().color, AppColors::light().text);
  EXPECT_EQ(accent->painter().color, AppColors::light().accent);
  show(screen);
  PaintCounter paints(&screen.root());
  screen.setLook(Brightness::Dark);
  EXPECT_EQ(icon->painter().color, AppColors::dark().text);
  EXPECT_TRUE(paints.painted().contains(icon));
  paints.reset();
  icon->setIcon(AppIcons::gear);
  icon->setColor({});
  screen.settle();
  EXPECT_FALSE(paints.painted().contains(icon)) << "nothing changed, nothing repainted";
}

TEST(FocusRing, AnUnchangedRingIsNotRepainted) {
  ScreenHarness screen;
  screen.start();
  auto* ring = screen.mount(new FocusRing({.size = 36, .progress = 0.25}, screen.place()));
  show(screen);
  PaintCounter paints(&screen.root());
  ring->setLook({.size = 36, .progress = 0.25});
  screen.settle();
  EXPECT_FALSE(paints.painted().contains(ring));
  ring->setLook({.size = 36, .progress = 0.26});
  screen.settle();
  EXPECT_TRUE(paints.painted().contains(ring));
}

TEST(BrandLogo, SizeAndVariantFollowTheLook) {
  ScreenHarness screen;
  screen.start();
  auto* logo = screen.mount(new BrandLogo(52, screen.place()));
  EXPECT_FALSE(logo->spec().tile == false);
  EXPECT_NEAR(logo->logoSize().height(), 52 * (0.14873 / 766) / (0.15819 / 1190), 1e-9);
  EXPECT_NEAR(logo->logoSize().height(), 75.95, 0.01);
  EXPECT_NEAR(logo->logoSize().width(), logo->logoSize().height() * 944 / 1190, 1e-9);
  screen.setLook(Brightness::Dark);
  EXPECT_DOUBLE_EQ(logo->logoSize().height(), 52);
  EXPECT_NEAR(logo->logoSize().width(), 52 * 822.5 / 766, 1e-9);
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(logo);
  EXPECT_EQ(node->role(), QAccessible::Graphic);
  EXPECT_EQ(node->text(QAccessible::Name), "TIRLU");
}

TEST(KitAccess, HiddenDecorationIsPassedOverWithWhatItHolds) {
  ScreenHarness screen;
  screen.start();
  auto* art = new QWidget(screen.place());
  new BrandLogo(40, art);
  art->setAccessibleName("boom");  // a name set first already made a node
  ASSERT_NE(QAccessible::queryAccessibleInterface(art), nullptr);
  KitAccess::hide(art);
  art->show();
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(art);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->state().invisible);
  EXPECT_EQ(node->role(), QAccessible::NoRole);
  EXPECT_EQ(node->childCount(), 0);
  EXPECT_TRUE(node->text(QAccessible::Name).isEmpty());
  EXPECT_TRUE(art->isVisible());
}

TEST(PageFrame, SideMarginsCentreTheColumn) {
  struct Case {
    int width;
    bool lockInUse;
    int side;
  } cases[] = {{390, false, 20}, {700, false, 20}, {900, true, 44}, {1000, true, 70},
               {2000, true, 570}, {1000, false, 44}};
  for (const Case& c : cases) {
    ScreenHarness screen({QSize(c.width, 800)});
    screen.start();
    setMacLockInUse(c.lockInUse);
    auto* page = screen.mount(new PageFrame({.title = "Titel"}, screen.place()));
    screen.settle();
    EXPECT_EQ(page->insets().left(), c.side) << c.width;
    EXPECT_EQ(page->insets().right(), c.side) << c.width;
    setMacLockInUse(false);
  }
}

// The toolkit draws its scroll bar in the button colour, black in the
// light look: the page's own bar is a thin one in the soft text colour,
// over the page's edge, so it takes no width from the column.
TEST(PageFrame, ALongPageScrollsWithAThinQuietBar) {
  for (const Brightness look : {Brightness::Light, Brightness::Dark}) {
    ScreenHarness screen({kPhoneSize, look});
    screen.start();
    auto* page = screen.mount(new PageFrame({.title = "Titel"}, screen.place()));
    auto* tall = new QWidget;
    tall->setFixedHeight(3000);
    page->addChild(tall);
    screen.settle();
    auto* bar = page->scroll()->findChild<QScrollBar*>(QStringLiteral("overlayBar"));
    ASSERT_TRUE(bar && bar->isVisible());
    EXPECT_LE(bar->width(), 8);
    EXPECT_EQ(bar->geometry().right(), page->scroll()->width() - 1);
    EXPECT_EQ(page->scroll()->viewport()->width(), page->scroll()->width());
    // The wheel turns the page, and the bar shows where it stands.
    QWheelEvent wheel(QPointF(100, 300), page->scroll()->viewport()->mapToGlobal(QPointF(100, 300)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page->scroll()->viewport(), &wheel);
    EXPECT_GT(page->scroll()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(bar->value(), page->scroll()->verticalScrollBar()->value());
    const QImage shot = page->grab().toImage();
    const AppColors& c = look == Brightness::Dark ? AppColors::dark() : AppColors::light();
    const QPoint groove = bar->mapTo(page, QPoint(bar->width() / 2, bar->height() - 4));
    EXPECT_NE(shot.pixelColor(groove * shot.devicePixelRatio()).rgb(), c.button.rgb());
  }
}

// A column that needs much more height at its whole width than a little
// narrower, as a text can whose long word is set smaller where it is
// narrower: a bar that took width from it would be needed without itself
// and not with, and come and go for ever.
class TallerWhenWider : public QWidget {
 public:
  explicit TallerWhenWider(int from) : from_(from) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width >= from_ ? 2000 : 100; }
  QSize sizeHint() const override { return {100, heightForWidth(width())}; }

 private:
  int from_;
};

TEST(ScrollColumn, AColumnTallerWhenWiderScrollsAtItsWholeWidth) {
  ScreenHarness screen({kPhoneSize});
  screen.start();
  auto* host = screen.mount(new QWidget(screen.place()));
  auto* column = new ScrollColumn(new TallerWhenWider(380), host);
  column->setGeometry(0, 0, 390, 400);
  column->show();
  screen.settle();
  EXPECT_EQ(column->viewport()->width(), 390);
  EXPECT_EQ(column->widget()->width(), 390);
  EXPECT_EQ(column->widget()->height(), 2000);
  auto* bar = column->findChild<QScrollBar*>(QStringLiteral("overlayBar"));
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isVisible());
}

TEST(PageFrame, TopGapAndBackLabel) {
  for (const char* language : {"nl", "en", "fr", "de"}) {
    ScreenHarness screen({kPhoneSize, Brightness::Light, language});
    screen.start();
    int back = 0;
    auto* page = screen.mount(new PageFrame({.title = "Titel", .back = [&] { ++back; }}, screen.place()));
    EXPECT_EQ(page->insets().top(), 28 + 8);
    ASSERT_TRUE(page->backButton());
    const QString expected = tr4("Terug", "Back", "Retour", "Zurück");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page->backButton())->text(QAccessible::Name), expected);
    EXPECT_EQ(page->backButton()->toolTip(), expected);
    QTest::mouseClick(page->backButton()->pressable(), Qt::LeftButton);
    EXPECT_EQ(back, 1);
  }
  ScreenHarness wide({kDesktopSize});
  wide.start();
  auto* page = wide.mount(new PageFrame({.title = "Titel"}, wide.place()));
  EXPECT_EQ(page->insets().top(), 28 + 24);
  EXPECT_EQ(page->insets().bottom(), 32);
}

TEST(PageFrame, HeaderCircleSitsOnTheFirstTitleLine) {
  for (const auto& [size, circle, above] : {std::tuple{kPhoneSize, 44, 2}, std::tuple{kDesktopSize, 36, -2}}) {
    ScreenHarness screen({size});
    screen.start();
    auto* action = new HeaderCircle(AppIcons::search, "Zoeken", [] {});
    auto* page = screen.mount(new PageFrame({.title = "Bouwstenen", .subtitle = "Onder", .action = action}, screen.place()));
    show(screen);
    PageHeader* header = page->header();
    EXPECT_EQ(action->height(), circle);
    const int titleTop = header->title()->y();
    // 44 over a 41 line: 2 above and 1 below; 36 under it: centred (2.5 each way).
    if (above > 0) {
      EXPECT_EQ(titleTop - action->y(), above);
      EXPECT_EQ(action->geometry().bottom() + 1 - (titleTop + 41), 1);
    } else {
      EXPECT_NEAR(action->y() - titleTop, 2.5, 0.6);
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(header->title())->role(), QAccessible::Heading);
    EXPECT_EQ(header->subtitle()->y(), titleTop + 41 + 4);
  }
}

TEST(KitRows, DividersBetweenRowsFromTheInset) {
  ScreenHarness screen({kDesktopSize});
  screen.start();
  auto* one = screen.mount(new KitRows({new SettingRow("Een", "1")}, 22, screen.place()));
  EXPECT_TRUE(one->dividers().empty());
  auto* three = screen.mount(new KitRows({new SettingRow("Een", "1"), new SettingRow("Twee", ""),
                                       new SettingRow("Drie", "3", nullptr, {}, [] {})},
                                      KitRows::Inset(&KitRows::taskIndent), screen.place()));
  show(screen);
  ASSERT_EQ(three->dividers().size(), 2u);
  EXPECT_EQ(three->dividers()[0]->x(), 32);
  EXPECT_EQ(three->dividers()[0]->y(), three->rows()[1]->y());
  EXPECT_EQ(three->dividers()[1]->y(), three->rows()[2]->y());
  EXPECT_TRUE(three->dividers()[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// A settings row's title takes the room it needs before its value does:
// the value keeps its widest word, and takes two lines where it must; above
// a text scale of 1.3 the title takes two lines too, and where it is whole
// only across the row, or would be set smaller beside the value, the value
// stands under it.
TEST(SettingRow, TheTitleTakesItsRoomBeforeTheValue) {
  struct Case {
    QSize window;
    const char* scale;
    QString title, value;
    bool titleWhole, valueWhole;
    int titleLines;
    bool under = false;
  };
  const QString locked = QStringLiteral("Gesperrte Apps und Websites");
  const QString longTitle = QStringLiteral("Een heel lange titel van een instelling die niet op een regel past");
  for (const Case& c : {Case{QSize(1200, 800), "1.25", locked, QStringLiteral("Apps wählen"), true, true, 1},
                        Case{QSize(320, 844), "1", locked, QStringLiteral("Apps wählen"), true, true, 1},
                        // Whole neither beside the value nor on one line across
                        // the row: across it, in the lines it needs, never cut.
                        Case{QSize(400, 800), "1", longTitle, QStringLiteral("waarde"), true, true, 2, true},
                        // A figure stays with its unit however narrow the value.
                        Case{QSize(390, 620), "2", QStringLiteral("Apps en websites op slot"), QStringLiteral("1 app"),
                             true, true, 2},
                        Case{QSize(320, 844), "2", locked, QStringLiteral("Apps wählen"), true, true, 2, true},
                        // Beside the value its last word would be set smaller:
                        // across the row it keeps its size, in the three
                        // lines it needs there.
                        Case{QSize(280, 844), "2", QStringLiteral("iPad oder Computer synchronisieren"),
                             QStringLiteral("Aus"), true, true, 3, true}}) {
    SCOPED_TRACE(c.title.toStdString() + " at " + std::to_string(c.window.width()) + ", " + c.scale);
    ScopedEnv env;
    env.set("VAMSU_LETTER", c.scale);
    ScreenHarness screen({c.window});
    screen.start();
    auto* row = screen.mount(new SettingRow(c.title, c.value, screen.place(), {}, [] {}));
    show(screen);
    KitLabel* title = nullptr;
    KitLabel* value = nullptr;
    for (auto* label : row->findChildren<KitLabel*>()) (label->text() == c.title ? title : value) = label;
    ASSERT_TRUE(title && value);
    const auto whole = [](const KitLabel* label) {
      return !label->shownLines().join(QString()).contains(QChar(0x2026));
    };
    EXPECT_EQ(whole(title), c.titleWhole) << title->shownLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(whole(value), c.valueWhole) << value->shownLines().join(QLatin1Char('|')).toStdString();
    for (const QString& line : value->shownLines()) {
      EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("^\\d+$")))) << "a figure without its unit";
    }
    EXPECT_EQ(title->shownLines().size(), c.titleLines);
    EXPECT_EQ(title->styleAt(title->width()).scale, title->style().scale) << "at the row's own text size";
    // The value keeps at least its widest word, right of the title or
    // under it.
    EXPECT_GE(value->width(), std::ceil(KitText::widestWord(c.value, value->style())) - 1);
    if (c.under) {
      EXPECT_GE(value->y(), title->geometry().bottom());
      EXPECT_GE(row->height(), title->height() + value->height());
    } else {
      EXPECT_LE(title->geometry().right() + 16, value->geometry().left() + 1);
      EXPECT_GE(row->height(), std::max(title->height(), value->height()));
    }
  }
}

TEST(Countdown, DayTexts) {
  ScreenHarness screen;
  screen.start();
  const auto unit = [](Countdown* c) { return c->findChild<KitLabel*>("countdownUnit"); };
  auto* today = screen.mount(new Countdown(0, screen.place()));
  auto* tomorrow = screen.mount(new Countdown(1, screen.place()));
  auto* two = screen.mount(new Countdown(2, screen.place()));
  EXPECT_EQ(today->findChild<KitLabel*>("countdownDays")->text(), "vandaag");
  EXPECT_EQ(tomorrow->findChild<KitLabel*>("countdownDays")->text(), "morgen");
  EXPECT_EQ(two->findChild<KitLabel*>("countdownDays")->text(), "2");
  EXPECT_FALSE(unit(today));
  EXPECT_FALSE(unit(tomorrow));
  ASSERT_TRUE(unit(two));
  EXPECT_EQ(unit(two)->text(), "dagen");
  show(screen);
  EXPECT_GT(unit(two)->y(), two->findChild<KitLabel*>("countdownDays")->y());
  EXPECT_GE(two->width(), 44);
}

// A text with a line limit that its lines cannot hold at its size is set
// smaller within them, as large as it then fits, before its last line is
// cut; only below half its size is it cut after all.
TEST(KitText, ATextIsSetSmallerWithinItsLinesBeforeItIsCut) {
  struct Case {
    const char* text;
    double scale;
    int lines;
  };
  const Case cases[] = {
      {"Cela compte comme un arrêt d’urgence", 2, 2},
      {"Versturen lukte niet. Controleer je internet en probeer het opnieuw.", 2, 3},
      {"Gesperrte Apps und Websites", 2, 2},
      {"Focus", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    const TextStyle style = SystemType::style(600, 34, 41, 0).withScale(c.scale);
    const double width = KitText::naturalWidth(text, style) / (c.lines + 0.6);
    ASSERT_TRUE(KitText::layout(text, style, width, c.lines).cut) << "needs more lines at its size";
    const TextStyle fitted = KitText::fitLines(style, text, width, c.lines);
    EXPECT_LT(fitted.scale, style.scale);
    EXPECT_GE(fitted.scale, style.scale * KitText::kFitFloor);
    const KitText::Block block = KitText::layout(text, fitted, width, c.lines);
    EXPECT_FALSE(block.cut) << block.lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(block.lines.join(QLatin1Char(' ')), text);
    TextStyle larger = fitted;
    larger.scale += style.scale * 0.03;
    EXPECT_TRUE(KitText::layout(text, larger, width, c.lines).cut) << "as large as it fits";
    // A label draws it so.
    KitLabel label(text, [style](const QWidget*) { return style; }, c.lines);
    label.resize(int(width), 400);
    EXPECT_EQ(label.shownLines(), block.lines);
  }
  // Below half its size it is cut.
  const TextStyle style = SystemType::style(600, 34, 41, 0);
  const QString text = QStringLiteral("Wiederherstellungscode");
  const double half = KitText::naturalWidth(text, style) * 0.4;
  EXPECT_EQ(KitText::fitLines(style, text, half, 2).scale, style.scale * KitText::kFitFloor);
  EXPECT_TRUE(KitText::layout(text, KitText::fitLines(style, text, half, 2), half, 2).cut);
}

// A figure holds to the word after it: a line never breaks between "12"
// and "min", and a value keeps room for both.
TEST(KitText, AFigureStaysWithItsUnit) {
  const TextStyle style = SystemType::style(400, 15, 20, 0);
  EXPECT_NEAR(KitText::widestWord(QStringLiteral("1 app"), style), KitText::naturalWidth(QStringLiteral("1 app"), style),
              0.5);
  EXPECT_NEAR(KitText::widestWord(QStringLiteral("nog 12 min over"), style),
              KitText::naturalWidth(QStringLiteral("12 min"), style), 0.5);
  const double line = KitText::naturalWidth(QStringLiteral("nog 12"), style) + 1;
  const KitText::Block block = KitText::layout(QStringLiteral("nog 12 min"), style, line, 0);
  EXPECT_EQ(block.lines, (QStringList{QStringLiteral("nog"), QStringLiteral("12 min")}));
  // Not a figure: "B2" and a time's "9:03" end in digits, only a number
  // standing alone holds ("om 9:03 uur" keeps "9:03 uur").
  EXPECT_NEAR(KitText::widestWord(QStringLiteral("B2 niveau"), style), KitText::naturalWidth(QStringLiteral("niveau"), style),
              0.5);
  EXPECT_NEAR(KitText::widestWord(QStringLiteral("om 9:03 uur"), style),
              KitText::naturalWidth(QStringLiteral("9:03 uur"), style), 0.5);
}

TEST(KitText, EllipsisLineLimitAndTabularFigures) {
  TextStyle style = SystemType::style(400, 15, 20, 0);
  const QString longText = "Voorbeeldtaak drie met een lange titel die niet op één regel past";
  const KitText::Block one = KitText::layout(longText, style, 120, 1);
  ASSERT_EQ(one.lines.size(), 1);
  EXPECT_TRUE(one.lines[0].endsWith(QChar(0x2026)));
  EXPECT_LE(one.width, 120.5);
  const KitText::Block two = KitText::layout(longText, style, 120, 2);
  EXPECT_EQ(two.lines.size(), 2);
  EXPECT_DOUBLE_EQ(two.height, 40);
  EXPECT_TRUE(two.lines[1].endsWith(QChar(0x2026)));
  EXPECT_GT(KitText::layout(longText, style, 120, 0).lines.size(), 2);
  const TextStyle tabular = style.withTabular();
  EXPECT_DOUBLE_EQ(KitText::naturalWidth("11:11", tabular), KitText::naturalWidth("00:00", tabular));
  EXPECT_DOUBLE_EQ(style.withScale(2).lineHeight(), 40);
}

// The dark pixels of a picture.
int inkOf(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 160;
  }
  return ink;
}

// Accented capitals reach above a tight title line (the display face's
// "Ü", "Û" and "Ÿ" above its ascent): a label shows every letter whole, as
// many dark pixels as the text drawn with nothing around it, in every title
// style at both pixel ratios.
TEST(KitText, AccentedCapitalsAreDrawnWholeInEveryTitleStyle) {
  ScreenHarness screen({kDesktopSize});
  screen.start();
  using Style = TextStyle (AppType::*)() const;
  const std::pair<const char*, Style> styles[] = {
      {"pageTitle", &AppType::pageTitle}, {"cardTitle", &AppType::cardTitle}, {"firstTitle", &AppType::firstTitle},
      {"section", &AppType::section},     {"rowTitle", &AppType::rowTitle},   {"countdown", &AppType::countdown},
      {"hero", &AppType::hero},           {"clock", &AppType::clock}};
  for (const auto& [name, style] : styles) {
    for (const QString& text : {QStringLiteral("Übersicht"), QStringLiteral("ÉÖÀ Ü"), QStringLiteral("Ÿgjpq Û")}) {
      auto* box = new QWidget(screen.place());
      auto* column = new QVBoxLayout(box);
      column->setContentsMargins(0, 0, 0, 0);
      auto* label = new KitLabel(text, [style = style](const QWidget* w) { return (ThemeX::ty(w).*style)(); }, 2, box);
      column->addWidget(label);
      column->addStretch(1);
      screen.mount(box);
      show(screen);
      for (const double ratio : {1.0, 2.0}) {
        QImage shown(label->size() * ratio, QImage::Format_RGB32);
        shown.setDevicePixelRatio(ratio);
        shown.fill(Qt::white);
        label->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        // The same letters where nothing can cut them.
        const TextStyle s = label->style();
        const KitText::Block block = KitText::layout(text, s, label->width(), 2);
        QImage free((label->size() + QSize(80, 80)) * ratio, QImage::Format_RGB32);
        free.setDevicePixelRatio(ratio);
        free.fill(Qt::white);
        QPainter p(&free);
        KitText::draw(p, QPointF(40, 40), label->width(), block, s, Qt::AlignLeft,
                      s.color.value_or(ThemeX::c(label).text));
        p.end();
        EXPECT_EQ(inkOf(shown), inkOf(free)) << name << " " << text.toStdString() << " at " << ratio;
      }
      delete box;
    }
  }
}

TEST(SampleTexts, DateRangeAndTitleLines) {
  EXPECT_EQ(dateRange(QDate(2026, 12, 7)), "ma 7 dec");
  EXPECT_EQ(dateRange(QDate(2026, 11, 30), QDate(2026, 12, 4)), "30 nov–4 dec");
  EXPECT_EQ(dateRange(QDate(2027, 1, 25), QDate(2027, 1, 29)), "25–29 jan");
  EXPECT_EQ(dateRange(QDate(2026, 12, 7), QDate(2026, 12, 7)), "ma 7 dec");
  EXPECT_EQ(dateRange(QDate(2026, 12, 28), QDate(2027, 1, 3)), "28 dec–3 jan");
  EXPECT_EQ(titleLinesAt(1.3), 1);
  EXPECT_EQ(titleLinesAt(1.31), 2);
}

TEST(FirstGeneration, SeparatedAndGradeItemTexts) {
  EXPECT_TRUE(separated({}).empty());
  QWidget a, b, c;
  EXPECT_EQ(separated({&a}).size(), 1u);
  const auto three = separated({&a, &b, &c});
  ASSERT_EQ(three.size(), 5u);
  EXPECT_TRUE(dynamic_cast<RowLine*>(three[1]));
  EXPECT_TRUE(dynamic_cast<RowLine*>(three[3]));
  for (QWidget* w : three) {
    if (dynamic_cast<RowLine*>(w)) delete w;
  }

  GradeItem item;
  item.kind = "assignment";
  EXPECT_EQ(resultAsk(item), "Gehaald?");
  item.weight = 20;
  EXPECT_EQ(resultAsk(item), "Cijfer invullen");
  item.kind = "exam";
  item.weight.reset();
  EXPECT_EQ(resultAsk(item), "Cijfer invullen");

  EXPECT_EQ(whenText(item), "Datum onbekend");
  item.date = QDate(2026, 12, 7);
  const QString day = whenText(item);
  item.endDate = item.date;
  EXPECT_EQ(whenText(item), day) << "an end on the same day shows the day once";
  item.endDate = QDate(2026, 12, 9);
  item.startTime = 9 * 60;
  item.endTime = 11 * 60 + 30;
  const QString both = whenText(item);
  EXPECT_TRUE(both.startsWith(day + " – ")) << both.toStdString();
  EXPECT_TRUE(both.endsWith(" · 09:00–11:30") || both.endsWith(" · 9:00–11:30")) << both.toStdString();
}

}  // namespace
}  // namespace vamsu::app
