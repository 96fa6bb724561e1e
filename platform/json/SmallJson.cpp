#include "platform/json/SmallJson.h"

namespace vamsu {
namespace {

// Thrown from the parse callback: the parser has no other way to stop.
struct TooDeep {};

}  // namespace

std::optional<Json> parseSmallJson(std::string_view text, int maxDepth) {
  // The callback sees the depth of every list and object as it opens, so a
  // deep text is refused before any of it is built, let alone walked.
  const Json::parser_callback_t refuseDeep = [maxDepth](int depth, Json::parse_event_t event,
                                                        Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= maxDepth) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    Json value = Json::parse(text, refuseDeep, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const TooDeep&) {
    return std::nullopt;
  }
}

}  // namespace vamsu
