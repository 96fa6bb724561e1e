#pragma once

#include <string>
#include <variant>

#include "platform/json/Json.h"

namespace vamsu {

// An error answered by a handler: a code the caller can branch on, a message
// for people and optional details.
struct MethodError {
  std::string code;
  std::string message;
  Json details;

  bool operator==(const MethodError&) const = default;
};

// The handler exists but does not know the method.
struct NotImplemented {
  bool operator==(const NotImplemented&) const = default;
};

// Nobody serves the channel in this process.
struct MissingHandler {
  bool operator==(const MissingHandler&) const = default;
};

// What a method call comes back with. A successful call carries a value,
// which is null when the handler answered with nothing.
class MethodResult {
 public:
  using Variant = std::variant<Json, MethodError, NotImplemented, MissingHandler>;

  MethodResult() : v_(Json()) {}
  MethodResult(Json value) : v_(std::move(value)) {}  // NOLINT: implicit on purpose
  MethodResult(MethodError error) : v_(std::move(error)) {}  // NOLINT
  MethodResult(NotImplemented n) : v_(n) {}  // NOLINT
  MethodResult(MissingHandler m) : v_(m) {}  // NOLINT

  bool ok() const { return std::holds_alternative<Json>(v_); }
  bool isError() const { return std::holds_alternative<MethodError>(v_); }
  bool isNotImplemented() const { return std::holds_alternative<NotImplemented>(v_); }
  bool isMissingHandler() const { return std::holds_alternative<MissingHandler>(v_); }

  // Only valid when ok() / isError().
  const Json& value() const { return std::get<Json>(v_); }
  const MethodError& error() const { return std::get<MethodError>(v_); }

  const Variant& variant() const { return v_; }
  bool operator==(const MethodResult&) const = default;

 private:
  Variant v_;
};

}  // namespace vamsu
