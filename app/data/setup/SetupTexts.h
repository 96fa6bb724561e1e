#pragma once

#include <QString>

#include <optional>

// The words of the first-run setup in the current language. The cloud
// folder stands where the other platforms name their own cloud, and this
// machine is a computer.
namespace vamsu::app::setup_texts {

// "mac" is this kind of machine; "ipad" a tablet; anything else a phone.
QString deviceWord(const std::optional<QString>& device);

QString syncTitle();
QString syncSubtitle();
QString syncYes();
QString syncFetching();
// The no-button, naming this machine.
QString syncNo();
QString nothingThere();
// Still on its way after the patience ran out; with the device that wrote
// the copy last when it is known.
QString stillFetching(const std::optional<QString>& device);

QString tagTitle();
QString tagYes();
QString tagShop();
QString tagLater();
QString tagPictureLabel();

QString focusTitle();
QString ownHint();
QString begin();
QString treesSwitch();
QString back();

}  // namespace vamsu::app::setup_texts
