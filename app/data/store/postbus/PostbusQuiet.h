#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace vamsu::app {

// A failure of the mailbox client's own, with the message a user action
// shows (none: show nothing). Every caller of `PostbusLine::call` catches it.
struct PostbusQuiet {
  std::optional<QString> message;
};

// The client's own words; they stay Dutch, as the server's users see them.
inline QString postbusNotNow() { return QStringLiteral("Lukt nu niet."); }
inline QString postbusNoConnection() { return QStringLiteral("Geen verbinding."); }

// The clock's micro-seconds in a span of whole seconds.
constexpr std::int64_t postbusMicros(std::chrono::seconds s) { return s.count() * 1'000'000; }

}  // namespace vamsu::app
