#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// A value that has no JSON text: a number that is not finite, or a text
// that is not UTF-8.
class JsonWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// JSON text as the study file and the device settings write it: keys in
// their order, texts escaped only where JSON requires it (other characters
// as they are), whole numbers without a decimal point and floating-point
// numbers always as their shortest exact form with one ("6.0", "0.1",
// "1e+21" only beyond 21 digits). With `indent` above 0 every key and array
// element gets its own line, indented by that many spaces per level, and a
// key is followed by ": "; with 0 or less the text is compact. A value
// nested deeper than the reader takes (kMaxJsonDepth) is a JsonWriteError.
std::string encodeJson(const Json& value, int indent = -1);
void appendJson(std::string& out, const Json& value, int indent, int depth);

// The text of a number as encodeJson writes it.
std::string numberText(const Json& number);
std::string doubleText(double value);

void appendString(std::string& out, std::string_view text);
void appendNumber(std::string& out, std::int64_t value);
void appendNumber(std::string& out, std::uint64_t value);

// One object as `appendJson` lays it out, member by member: `key` before
// each member's value, `end` after the last.
class ObjectLayout {
 public:
  ObjectLayout(std::string& out, int indent, int depth) : out_(out), indent_(indent), depth_(depth) {}
  void key(std::string_view key);
  void end();

 private:
  std::string& out_;
  int indent_;
  int depth_;
  bool any_ = false;
};

// One array as `appendJson` lays it out, item by item: `item` before each
// item, `end` after the last.
class ArrayLayout {
 public:
  ArrayLayout(std::string& out, int indent, int depth) : out_(out), indent_(indent), depth_(depth) {}
  void item();
  void end();

 private:
  std::string& out_;
  int indent_;
  int depth_;
  bool any_ = false;
};

}  // namespace vamsu::app
