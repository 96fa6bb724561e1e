#pragma once

#include <QString>

// The camera window's and its alerts' texts, in the executable's language.
namespace vamsu::host::CameraTexts {

QString noCamera();
QString noAccess();
QString ok();
QString cancel();
// Learning the empty background, then the touchpoint held before it.
QString backgroundTitle();
QString backgroundSubtitle();
QString objectTitle();
QString objectSubtitle();
// The standard prompt of a search.
QString holdTitle();
QString holdSubtitle();
QString retry();
QString success();
QString pairFailed();
// The screen-flash test.
QString holdStill();
QString flashFailed();

}  // namespace vamsu::host::CameraTexts
