/*
 * Reads the mailbox's JSON into operations and links, and builds the refusal text, the snapshot
 * document and the retry delay. A record without a usable id is dropped whole, while a bad
 * optional field only reads as absent or gets a default. The functions hold no state.
 */
#include "app/data/postbus/PostbusRecords.h"

#include <cctype>
#include <limits>

#include "app/data/study/StudyJson.h"
#include "platform/json/Json.h"
#include "app/data/study/StudyTime.h"

namespace vamsu::app {
namespace {

// The cast matters: isspace is undefined for negative values, which the bytes of UTF-8 text can
// be.
bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The result points into the given text, which must live as long as it is used.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string> textAt(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::optional<PostbusOp> PostbusOp::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto id = textAt(value, "id");
  if (!id || id->empty()) return std::nullopt;
  PostbusOp op;
  op.id = std::move(*id);
  op.at = textAt(value, "at");
  op.actor = textAt(value, "actor");
  op.tool = textAt(value, "tool");
  op.summary = textAt(value, "summary");
  const auto args = value.find("args");
  // A copy of its own, so the operation can outlive the reply it came from.
  if (args != value.end() && args->is_object()) op.args = std::make_shared<const Json>(*args);
  return op;
}

std::optional<PostbusLink> PostbusLink::fromJson(const Json& value, std::int64_t nowMicros) {
  if (!value.is_object()) return std::nullopt;
  auto id = textAt(value, "id");
  // An empty id is accepted here, unlike in PostbusOp.
  if (!id) return std::nullopt;
  std::string name(trimmed(textAt(value, "name").value_or("")));
  if (name.empty()) name = "AI";
  std::int64_t since = nowMicros;
  if (const auto text = textAt(value, "since")) {
    if (const auto parsed = parseMoment(*text)) since = *parsed;
  }
  return PostbusLink{std::move(*id), std::move(name), since};
}

PostbusError::PostbusError(int status, std::optional<std::string> error,
                           std::optional<std::chrono::seconds> retryAfter)
    : status_(status), error_(std::move(error)), retryAfter_(retryAfter) {
  // Built once, so that what() can hand out a pointer without allocating.
  text_ = "PostbusError(" + std::to_string(status_);
  if (error_) text_ += ", " + *error_;
  text_ += ")";
}

std::string snapshotText(const Study& shared) {
  Json document = Json::object();
  document["version"] = 1;
  document["tables"] = shared.toJson();
  return encodeJson(document);
}

std::optional<std::chrono::seconds> retryAfterOf(std::string_view header) {
  header = trimmed(header);
  // Eighteen digits at most fit in 64 bits, so the sum below can't overflow.
  if (header.empty() || header.size() > 18) return std::nullopt;
  std::int64_t seconds = 0;
  for (const char c : header) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
  }
  return std::chrono::seconds(seconds);
}

}  // namespace vamsu::app
