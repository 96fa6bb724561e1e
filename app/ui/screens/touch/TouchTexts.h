#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vamsu::app::touch {

// The touch moment's words in the current language. The device word is
// "computer" on this platform where the lock's own texts name the Mac;
// "iPad" and "iPhone" stay.
QString deviceWord(const std::optional<QString>& device);
// The device word of this device, from the lock state's platform flags.
QString thisDeviceWord();

QString eldersText(const std::optional<QString>& device);
QString refusedText();
QString sureText();
QString keepGoingText();
QString stopAnywayText();

QString closeTip();
QString closeLabel();
QString focusOnText();
QString breakOverText();
QString breakStartedText();
QString breakAgainText(int minutes);
QString stillLockedText(int minutes);
QString focusOffText();
QString releasedText();
QString mealDoneText();
QString tapOutAnywayText();
QString choiceTitle();
QString breakLabel(int minutes);
QString ownLengthText();
QString minUnit();
QString breakText();

// Emergency and bypass.
QString emergencyTitle();
QString emergencySubtitle();
QString parentMailLine();
QString strikeLine(int turn, int limit);
QString lastStopText(const QString& name, const QString& device);
QString otherStopText(int limit, const QString& name, const QString& device);
QString cancelText();
QString holdLabel();
QString lostText(const QStringList& names);
QString bypassTitle();
QString bypassBody();
QString bypassStrikeLine(int turn, int limit);
QString bypassFirstText(int limit);
QString bypassLastText();
QString gotItText();
QString deactivatedTitle();
QString deactivatedBody(const QString& name, const QString& device);
QString shutText();
QString contactText();

// The touchpoints joined for the short notice: "A, B en C"; none gives
// "je tikpunt".
QString tikpuntNames(const QStringList& names);

}  // namespace vamsu::app::touch
