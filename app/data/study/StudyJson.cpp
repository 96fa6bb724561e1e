/*
 * Turns JSON values into text, appending everything to one string. appendJson walks a value
 * recursively: ObjectLayout and ArrayLayout place the brackets, commas and line breaks, while
 * appendString and doubleText write the leaves. What cannot be written throws JsonWriteError, and
 * the text appended before that stays in the caller's string, so a caller that catches it must
 * drop that text.
 */
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyParse.h"
#include "platform/json/Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace vamsu::app {
namespace {

void newline(std::string& out, int indent, int depth) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(depth), ' ');
}

// Length of the UTF-8 sequence starting at `i`, or 0 when it is not valid
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  // The bounds check comes first, so a sequence cut off at the end of the text is invalid and
  // nothing is read past it.
  const auto cont = [&](std::size_t k) { return k < s.size() && (byte(k) & 0xC0) == 0x80; };
  // C0 and C1 are left out because they could only start overlong forms; like a stray continuation
  // byte they end at the 0 below.
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(i + 1) || !cont(i + 2)) return 0;
    const unsigned char c1 = byte(i + 1);
    if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
    if (c == 0xED && c1 >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
    const unsigned char c1 = byte(i + 1);
    if (c == 0xF0 && c1 < 0x90) return 0;
    // F4 90 would already lie past U+10FFFF.
    if (c == 0xF4 && c1 >= 0x90) return 0;
    return 4;
  }
  return 0;
}

template <typename Int>
void appendInt(std::string& out, Int v) {
  // The longest 64-bit integer takes 20 characters with its sign, so to_chars cannot run out of
  // room and its error needs no check.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

void appendString(std::string& out, std::string_view s) {
  static const char* const hex = "0123456789abcdef";
  out.push_back('"');
  // `start` is the first byte not copied yet, so whole runs without escapes go out in one append.
  // For a, newline, b the newline first sends out "a", then its escape, and the last append sends
  // "b".
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t len = utf8Length(s, i);
      if (len == 0) throw JsonWriteError("A text is not UTF-8");
      i += len;
      continue;
    }
    out.append(s.data() + start, i - start);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        out.append("\\u00");
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
    }
    ++i;
    start = i;
  }
  out.append(s.data() + start, s.size() - start);
  out.push_back('"');
}

void appendNumber(std::string& out, std::int64_t value) { appendInt(out, value); }
void appendNumber(std::string& out, std::uint64_t value) { appendInt(out, value); }

void ObjectLayout::key(std::string_view key) {
  // The first key writes the opening brace, which is why end() writes both braces when there was
  // no key. The caller appends the value right after each key.
  out_.push_back(any_ ? ',' : '{');
  any_ = true;
  if (indent_ > 0) newline(out_, indent_, depth_ + 1);
  appendString(out_, key);
  out_.append(indent_ > 0 ? ": " : ":");
}

void ObjectLayout::end() {
  if (!any_) {
    out_.append("{}");
    return;
  }
  if (indent_ > 0) newline(out_, indent_, depth_);
  out_.push_back('}');
}

void ArrayLayout::item() {
  // As with keys, the first item opens the array; its value must be appended before the next call.
  out_.push_back(any_ ? ',' : '[');
  any_ = true;
  if (indent_ > 0) newline(out_, indent_, depth_ + 1);
}

void ArrayLayout::end() {
  if (!any_) {
    out_.append("[]");
    return;
  }
  if (indent_ > 0) newline(out_, indent_, depth_);
  out_.push_back(']');
}

std::string doubleText(double value) {
  if (!std::isfinite(value)) throw JsonWriteError("A number is not finite");
  // The shortest digits that read back as the same number, then laid out:
  // plain decimals from 1e-6 up to 1e21, always with a point; beyond that
  // with an exponent.
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  std::string out;
  std::size_t p = 0;
  if (sci[p] == '-') {
    out.push_back('-');
    ++p;
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t k = p; k < e; ++k) {
    if (sci[k] != '.') digits.push_back(sci[k]);
  }
  int exponent = 0;
  // from_chars takes a minus sign but no plus, so a plus is stepped over and a minus is left in.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  const int k = static_cast<int>(digits.size());
  // 1234.5 comes as 1.2345e+03: the digits are 12345, k is 5 and n is 4, so the point goes after
  // the fourth digit.
  const int n = exponent + 1;  // where the decimal point goes
  if (k <= n && n <= 21) {
    out += digits;
    // 1500 has the digits 15 and n = 4, so two zeros fill it up to 1500.0. Zero has one digit and
    // n = 1 and becomes 0.0.
    out.append(static_cast<std::size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(n), std::string::npos);
  } else if (-6 < n && n <= 0) {
    out += "0.";
    // 0.00015 has the digits 15 and n = -3, so three zeros follow the point.
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    // 1e21 has n = 22 and becomes 1e+21; 1.5e-7 has n = -6 and keeps its exponent as well.
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits, 1, std::string::npos);
    }
    out.push_back('e');
    out.push_back(n - 1 < 0 ? '-' : '+');
    appendInt(out, std::abs(n - 1));
  }
  return out;
}

std::string numberText(const Json& number) {
  std::string out;
  switch (number.type()) {
    case Json::value_t::number_integer:
      appendInt(out, number.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      appendInt(out, number.get<std::uint64_t>());
      break;
    case Json::value_t::number_float:
      out = doubleText(number.get<double>());
      break;
    default:
      // A value that is not a number gives an empty text, not an error.
      break;
  }
  return out;
}

void appendJson(std::string& out, const Json& value, int indent, int depth) {
  const bool nests = value.is_object() || value.is_array();
  // A value the reader would refuse is not written either; the limit also
  // keeps this walk shallow.
  if (nests && depth >= kMaxJsonDepth) throw JsonWriteError("A value nests too deep");
  switch (value.type()) {
    case Json::value_t::object: {
      ObjectLayout object(out, indent, depth);
      for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) {
        object.key(key);
        appendJson(out, item, indent, depth + 1);
      }
      object.end();
      return;
    }
    case Json::value_t::array: {
      ArrayLayout array(out, indent, depth);
      for (const Json& item : value.get_ref<const Json::array_t&>()) {
        array.item();
        appendJson(out, item, indent, depth + 1);
      }
      array.end();
      return;
    }
    case Json::value_t::string:
      appendString(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::boolean:
      out.append(value.get<bool>() ? "true" : "false");
      return;
    case Json::value_t::number_integer:
      appendInt(out, value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      appendInt(out, value.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      out += doubleText(value.get<double>());
      return;
    case Json::value_t::null:
    case Json::value_t::discarded:
      out.append("null");
      return;
    case Json::value_t::binary:
      throw JsonWriteError("Binary values have no JSON text");
  }
}

std::string encodeJson(const Json& value, int indent) {
  std::string out;
  // The text is local, so a caller gets it complete or gets the exception.
  appendJson(out, value, indent, 0);
  return out;
}

}  // namespace vamsu::app
