/*
 * Checks how graded items become a course result, first on the grading functions alone and then
 * through an opened store. The table-driven part builds GradeItem lists by hand, calls resultFor
 * and compares the outcome as printed text. The GradesTest cases feed JSON rows into a store whose
 * day is fixed at 10 June 2024 and read status, attempts and open items from its figures. Edits
 * made through the editor are waited for with finish before the stored row is read back.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/data/grades/Grading.h"
#include "tests/app/store/StoreFixture.h"

namespace vamsu::app {
namespace {

using testing::courseRow;
using testing::finish;
using testing::programRow;
using testing::storedRow;

std::string show(const std::optional<double>& v) {
  // A missing value prints as a dash, so it can't be mistaken for a grade of 0.
  if (!v) return "-";
  std::ostringstream out;
  // Seventeen significant digits tell two different doubles apart, so 5.749999999999999 doesn't
  // print as 5.75 and comparing texts is as strict as comparing numbers.
  out.precision(17);
  out << *v;
  return out.str();
}

// The course test compares these texts, so a failure shows the whole result at once. A field that
// isn't printed here isn't compared there.
std::string show(const CourseResult& r) {
  std::ostringstream out;
  out << "grade " << show(r.grade) << ", final " << r.isFinal << ", so far " << show(r.soFar) << ", needed "
      << show(r.needed) << ", passed " << r.passed << ", attempts " << r.attempts << ", missed later "
      << r.missedLater << ", sufficient " << r.sufficient << ", only requirements " << r.onlyRequirements;
  return out.str();
}

// Leaves the weight unset, which is what the cases call unweighted; part() is the weighted
// counterpart.
GradeItem exam(std::optional<double> grade = {}, int attempt = 1, const char* kind = "exam") {
  GradeItem g;
  g.kind = kind;
  g.grade = grade;
  g.attempt = attempt;
  return g;
}
GradeItem part(double weight, std::optional<double> grade = {}) {
  GradeItem g;
  g.kind = "part";
  g.weight = weight;
  g.grade = grade;
  return g;
}
GradeItem absentAt(int attempt) {
  GradeItem g;
  g.attempt = attempt;
  g.absent = true;
  return g;
}
// Three states: no value is an open requirement, false a failed one, true a met one.
GradeItem requirement(std::optional<bool> passed = {}) {
  GradeItem g;
  g.kind = "presence";
  g.passed = passed;
  return g;
}

// The items of course "c", in this order.
std::vector<GradeItem> itemsOf(std::initializer_list<GradeItem> items) {
  std::vector<GradeItem> out;
  int n = 0;
  // Taken by copy because the elements of an initializer_list are const. Ids, names and sort
  // numbers count up from 1.
  for (GradeItem g : items) {
    g.id = QString::number(++n);
    g.courseId = "c";
    g.name = g.id;
    g.sort = n;
    out.push_back(g);
  }
  return out;
}

// The expected result of a case. The flags not set here keep their defaults; cases that need one
// set it in a small lambda.
CourseResult result(std::optional<double> grade, bool passed, int attempts, std::optional<double> soFar = {},
                    std::optional<double> needed = {}) {
  CourseResult r;
  r.grade = grade;
  r.passed = passed;
  r.attempts = attempts;
  r.soFar = soFar;
  r.needed = needed;
  // Follows from the grade alone: 7.0 with a failed requirement is sufficient but not passed. The
  // slack of a billionth lets 5.749999999999999 count as 5.75.
  r.sufficient = grade && *grade >= 5.75 - 0.000000001;
  return r;
}

TEST(Grading, ResultsOfCourses) {
  // Averages just below the pass mark through rounding of the sum.
  const double justBelow = 5.749999999999999;
  const double weightedBelow = (30 * justBelow + 70 * justBelow) / 100;
  // If rounding had lifted the average to 5.75, the slack case below would prove nothing.
  ASSERT_LT(weightedBelow, 5.75);

  struct Case {
    const char* name;
    // Both go onto the course as they are. A final grade without an attempt is expected to cover
    // attempt 1.
    std::optional<double> finalGrade;
    std::optional<int> finalAttempt;
    std::vector<GradeItem> items;
    CourseResult expected;
  };
  // For the two parts, 40 at 5.0 and 60 still open, the needed grade is (5.75 * 100 - 40 * 5.0) /
  // 60 = 6.25.
  std::vector<Case> cases{
      {"one unweighted exam", {}, {}, itemsOf({exam(6.0)}), result(6.0, true, 1)},
      {"two parts, one graded", {}, {}, itemsOf({part(40, 5.0), part(60)}), result({}, false, 0, 5.0, 6.25)},
      {"a better resit", {}, {}, itemsOf({exam(5.0), exam(6.5, 2)}), result(6.5, true, 2)},
      {"a worse resit", {}, {}, itemsOf({exam(6.5), exam(5.0, 2)}), result(6.5, true, 2)},
      {"absent at the resit", {}, {}, itemsOf({exam(4.0), absentAt(2)}), [] {
         // Being absent counts as a second attempt, yet the 4.0 of the first stays the grade.
         CourseResult r = result(4.0, false, 2);
         r.missedLater = true;
         return r;
       }()},
      {"a failed requirement", {}, {}, itemsOf({exam(7.0), requirement(false)}),
       result(7.0, false, 1)},
      {"an open requirement", {}, {}, itemsOf({exam(7.0), requirement()}), [] {
         CourseResult r = result(7.0, false, 1);
         r.onlyRequirements = true;
         return r;
       }()},
      {"a final grade covers the first attempt", 7.0, {}, itemsOf({exam(5.0)}), [] {
         CourseResult r = result(7.0, true, 1);
         r.isFinal = true;
         return r;
       }()},
      {"a later attempt above the final grade", 6.0, 1, itemsOf({exam(5.0), exam(8.0, 2)}),
       result(8.0, true, 2)},
      {"just below, within the slack", {}, {}, itemsOf({part(30, justBelow), part(70, justBelow)}),
       result(weightedBelow, true, 1)},
      {"two unweighted exams: decided without a grade", {}, {}, itemsOf({exam(8.0), exam(7.0)}),
       result({}, false, 1)},
      {"a part of weight 0 neither counts nor is required", {}, {}, itemsOf({exam(6.0), part(0)}),
       result(6.0, true, 1)},
  };
  for (const Case& c : cases) {
    Course course;
    course.id = "c";
    course.finalGrade = c.finalGrade;
    course.finalAttempt = c.finalAttempt;
    EXPECT_EQ(show(resultFor(course, c.items)), show(c.expected)) << c.name;
  }
}

TEST(Grading, PartWeights) {
  EXPECT_EQ(partWeights(itemsOf({part(40), part(60)})), (std::vector<double>{40, 60}));
  EXPECT_EQ(partWeights(itemsOf({exam()})), (std::vector<double>{100}));
  // An exam without a weight next to a part with one gives no weights at all, whereas a lone
  // unweighted exam gets the full 100.
  EXPECT_FALSE(partWeights(itemsOf({exam(), part(50)})));
  EXPECT_FALSE(countsInGrade(part(0)));
  EXPECT_TRUE(countsInGrade(exam({}, 1, "midterm")));
  EXPECT_FALSE(countsInGrade(requirement()));
}

class GradesTest : public testing::StoreTest {
 protected:
  static Json item(const char* id, Json values) {
    // Not reset between tests. Braced lists are evaluated left to right, so the earlier row of a
    // list gets the lower number.
    static int sort = 0;
    Json row{{"id", id}, {"course_id", "c"}, {"name", id}, {"sort", ++sort}};
    // The given values go in last and so override the defaults above.
    for (const auto& [k, v] : values.get_ref<const Json::object_t&>()) row[k] = v;
    return row;
  }
  // `items` an array: a braced single row is that row to clang, not a list.
  AppStore& openWith(Json items, Json course = Json::object()) {
    // Items dated 2024-06-03 therefore lie a week in the past.
    setToday(2024, 6, 10);
    return open(Json{{"programs", {programRow("p")}},
                     {"courses", {courseRow("c", 10, course), courseRow("other", 20)}},
                     {"grade_items", items}});
  }
};

TEST_F(GradesTest, WhatIfGradesTheEarliestOpenAttempt) {
  // Two open halves in attempt 1 and an open resit. Filling in 8 gives (50 * 8 + 50 * 8) / 100 =
  // 8, without touching the resit.
  AppStore& s = openWith(Json{item("a", {{"kind", "part"}, {"weight", 50}}), item("b", {{"kind", "part"}, {"weight", 50}}),
                              item("r", {{"weight", 100}, {"attempt", 2}})});
  const Course course = s.courses()->front();
  const CourseResult r = s.figures().whatIf(course, 8);
  EXPECT_EQ(r.grade, 8.0);
  EXPECT_TRUE(r.passed);
  EXPECT_EQ(r.attempts, 1) << "the resit stays open";
  // The what-if leaves the real result alone: nothing is graded, so the full 5.75 is still needed.
  EXPECT_FALSE(s.figures().resultOf(course).grade);
  EXPECT_EQ(s.figures().resultOf(course).needed, 5.75);
}

TEST_F(GradesTest, AMissedResitWithNothingOpenIsFailed) {
  AppStore& s = openWith(Json{item("e1", {{"grade", 4.0}}), item("e2", {{"attempt", 2}, {"absent", true}})});
  const Course course = s.courses()->front();
  EXPECT_FALSE(s.figures().hasChanceLeft(course));
  EXPECT_EQ(s.figures().statusOf(course), CourseStatus::failed);
  // One past the highest attempt in use. A course without items and an unknown id both give 2.
  EXPECT_EQ(s.figures().nextAttempt("c"), 3);
  EXPECT_EQ(s.figures().nextAttempt("other"), 2);
  EXPECT_EQ(s.figures().nextAttempt("gone"), 2);
}

TEST_F(GradesTest, AGradeWithAChanceLeftIsAResitAndARequirementKeepsItBusy) {
  AppStore& s = openWith(Json::array({item("e1", {{"grade", 4.0}})}));
  EXPECT_TRUE(s.figures().hasChanceLeft(s.courses()->front()));
  EXPECT_EQ(s.figures().statusOf(s.courses()->front()), CourseStatus::resit);

  // The 7.0 would be enough, but the open presence item keeps the course from being finished.
  AppStore& t = openWith(Json{item("e1", {{"grade", 7.0}}), item("req", {{"kind", "presence"}})});
  EXPECT_EQ(t.figures().statusOf(t.courses()->front()), CourseStatus::busy);
  EXPECT_TRUE(t.figures().isLastOpen(t.gradeItems()->back()));
  EXPECT_TRUE(t.figures().needsResult(t.gradeItems()->back())) << "the last open one after a graded exam";

  AppStore& u = openWith(Json::array({item("late", {{"date", "2024-06-03"}})}));
  EXPECT_EQ(u.figures().statusOf(u.courses()->front()), CourseStatus::awaiting);
  EXPECT_TRUE(u.figures().needsResult(u.gradeItems()->front()));
}

TEST_F(GradesTest, AFinalGradeAndANewAttempt) {
  AppStore& s = openWith(Json::array({item("e1", {{"grade", 5.0}})}));
  auto set = s.editor().setFinalGrade("c", 1, 6.0);
  ASSERT_TRUE(finish(set));
  EXPECT_TRUE(set.value());
  EXPECT_EQ(storedRow(folder, "courses", "c")["final_grade"], 6.0);
  const GradeItem first = s.gradeItems()->front();
  // The item keeps its own 5.0; it is settled because the final grade covers its attempt.
  EXPECT_TRUE(s.figures().settled(first));
  EXPECT_FALSE(s.figures().needsResult(first));

  // An improvement at attempt 2: the final grade covers attempt 1 only.
  ASSERT_TRUE(finish(s.editor().setFinalGrade("c", 2, 6.0)));
  ASSERT_TRUE(finish(s.editor().newAttempt("c", 2)));
  // The call named attempt 2, so the stored number is the attempt before it.
  EXPECT_EQ(storedRow(folder, "courses", "c")["final_attempt"], 1);
  // Without a final grade a new attempt changes nothing.
  ASSERT_TRUE(finish(s.editor().newAttempt("other", 2)));
  EXPECT_FALSE(storedRow(folder, "courses", "other").contains("final_attempt"));
}

TEST_F(GradesTest, AnOpenImprovementAndRegistration) {
  // A passed course with an improvement at attempt 2, dated before today and still without a
  // grade.
  AppStore& s = openWith(Json{item("e1", {{"grade", 7.0}}), item("i", {{"attempt", 2}, {"date", "2024-06-03"}})},
                         Json{{"improvement_attempt", 2}});
  const Course course = s.courses()->front();
  EXPECT_EQ(s.figures().openImprovement(course), 2);
  EXPECT_TRUE(s.figures().resultOf(course).passed);
  EXPECT_TRUE(s.figures().needsResult(s.gradeItems()->back())) << "the improvement attempt waits despite the pass";
  EXPECT_FALSE(s.figures().registrationOn());
}

}  // namespace
}  // namespace vamsu::app
