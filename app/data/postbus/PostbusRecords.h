#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/data/study/ServiceHooks.h"
#include "app/data/study/Study.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// One operation an assistant asked for.
struct PostbusOp {
  std::string id;
  std::optional<std::string> at, actor, tool, summary;
  std::shared_ptr<const Json> args;  // an object; none when absent

  // Only from an object whose "id" is a non-empty text; other fields of the
  // wrong type read as absent.
  static std::optional<PostbusOp> fromJson(const Json& value);
};

// One linked assistant.
struct PostbusLink {
  std::string id;
  std::string name;         // "AI" when the server gave none
  std::int64_t sinceMicros;  // since 1970, UTC

  // Only from an object whose "id" is a text; an unreadable "since" is `now`.
  static std::optional<PostbusLink> fromJson(const Json& value, std::int64_t nowMicros);
};

// An open pairing code.
struct PairCode {
  std::string code;
  std::int64_t expiresAtMicros = 0;
};

// A request the server refused. Its text never holds anything of the
// request, so it may be shown or logged.
class PostbusError : public std::exception {
 public:
  PostbusError(int status, std::optional<std::string> error, std::optional<std::chrono::seconds> retryAfter);

  int status() const { return status_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::optional<std::chrono::seconds>& retryAfter() const { return retryAfter_; }
  // "PostbusError(429)" or "PostbusError(404, no such link)".
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  int status_;
  std::optional<std::string> error_;
  std::optional<std::chrono::seconds> retryAfter_;
  std::string text_;
};

// A reply that came but cannot be used ("Geen antwoord van de postbus" and
// the like); the client treats it as a lost connection.
class PostbusFormatError : public std::exception {
 public:
  explicit PostbusFormatError(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// No reply: the connection failed or a time limit ran out.
class PostbusNetworkError : public std::exception {
 public:
  explicit PostbusNetworkError(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// The study as the server receives it: compact JSON of {"version": 1,
// "tables": ...}, with the tables the backend shares in their order.
std::string snapshotText(const Study& shared);

// The "Retry-After" header as whole seconds; none for a date, a fraction, a
// negative number or anything else.
std::optional<std::chrono::seconds> retryAfterOf(std::string_view header);

}  // namespace vamsu::app
