// The touchpoints the device has seen, the deactivated ones, and how
// touching works without a touchpoint.
#include "lock/core/Touchpoints.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <set>

#include "lock/core/ZuveziKeys.h"
#include "lock/rules/L10n.h"
#include "lock/rules/Moments.h"

namespace vamsu::lock {
namespace {

// Leaves out 0, 1, i, l and o, and has no capitals, so a code with any of these is not a
// touchpoint code.
constexpr std::string_view alphabet = "23456789abcdefghjkmnpqrstuvwxyz";
constexpr std::size_t codeLength = 12;
constexpr std::size_t recentLimit = 20;

// Atomic, so the test can be set on one thread while another asks for it. Null means no test was
// given, and cameraPaired() then answers false.
std::atomic<Touchpoints::PairedTest> pairedTest{nullptr};

// A list that is not made only of dictionaries counts as empty.
std::vector<PrefMap> records(const PrefList& list) {
  std::vector<PrefMap> out;
  out.reserve(list.size());
  for (const PrefValue& entry : list) {
    const PrefMap* map = entry.get<PrefMap>();
    if (!map) return {};
    out.push_back(*map);
  }
  return out;
}

// Points into the record, so it is valid only as long as that record lives. Null for a missing key
// or a value that is not text.
const std::string* text(const PrefMap& record, const char* key) {
  const auto it = record.find(key);
  return it == record.end() ? nullptr : it->second.get<std::string>();
}

std::optional<std::string> recordId(const PrefMap& record) {
  const std::string* id = text(record, "id");
  if (!id || id->empty()) return std::nullopt;
  return *id;
}

std::string hex(const QByteArray& bytes) { return bytes.toHex().toStdString(); }

// A UID read back from its text; anything that is not pairs of hexadecimal
// digits is no UID.
std::optional<QByteArray> uidFromHex(const std::string* stored) {
  // Checked by hand because QByteArray::fromHex skips characters it does not know, and would turn
  // damaged text into a different UID.
  if (!stored || stored->size() % 2 != 0) return std::nullopt;
  for (const char c : *stored) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return QByteArray::fromHex(QByteArray::fromStdString(*stored));
}

// Either match is enough, so a tag with a deactivated UID is found under another code too. UIDs
// are compared as the lowercase text that toHex writes.
bool deactivatedIn(const std::vector<PrefMap>& list, const std::string& code, const std::optional<QByteArray>& uid) {
  const std::string uidText = uid ? hex(*uid) : std::string();
  return std::any_of(list.begin(), list.end(), [&](const PrefMap& entry) {
    const std::string* id = text(entry, "id");
    if (id && *id == code) return true;
    const std::string* u = text(entry, "uid");
    // Without the test for empty text, a tap without a UID would match an entry whose stored UID
    // is empty.
    return !uidText.empty() && u && *u == uidText;
  });
}

}  // namespace

Touchpoints::Touchpoints(ZuveziDefaults& defaults) : defaults_(defaults) {}

bool Touchpoints::cameraPaired() {
  // Loaded once, so the pointer tested for null is the one called, even if setCameraPaired runs in
  // between.
  const PairedTest test = pairedTest.load();
  return test != nullptr && test();
}

void Touchpoints::setCameraPaired(PairedTest test) { pairedTest.store(test); }

bool Touchpoints::isTouchpointCode(std::string_view code) {
  return code.size() == codeLength &&
         std::all_of(code.begin(), code.end(), [](char c) { return alphabet.find(c) != std::string_view::npos; });
}

// Table codes are a subset of the touchpoint codes, so code that wants only ordinary touchpoints
// must test for both, as remember() does.
bool Touchpoints::isTableCode(std::string_view code) { return isTouchpointCode(code) && code.starts_with("zt"); }

std::vector<PrefMap> Touchpoints::paired() {
  const PrefList stored = defaults_.list(keys::touchpoints);
  const std::vector<PrefMap> list = records(stored);
  const PrefList& kept = list.empty() ? PrefList{} : stored;
  // Covers both the comparison and the replacement of the cache. Callers get a copy, so they hold
  // nothing of the cache once the lock is gone.
  std::lock_guard<std::mutex> guard(pairedLock);
  if (pairedCache && pairedCache->first == kept) return pairedCache->second;
  pairedCache.emplace(kept, list);
  return list;
}

std::vector<PrefMap> Touchpoints::known() {
  const std::vector<PrefMap> recent = records(defaults_.list(keys::known));
  const std::vector<PrefMap> pairedList = paired();
  const std::vector<PrefMap> deactivated = records(defaults_.list(keys::deactivated));

  // Holds pointers into recent and pairedList, so neither may change until the loop below is done.
  std::vector<const PrefMap*> all;
  // With no recent list, the paired touchpoint tapped last goes first. It comes up again among the
  // paired ones, where the seen set drops it.
  if (recent.empty()) {
    if (const auto last = defaults_.get(keys::lastTapTouchpoint)) {
      for (const PrefMap& record : pairedList) {
        if (recordId(record) == *last) {
          all.push_back(&record);
          break;
        }
      }
    }
  }
  // Recent records go before paired ones and the first record of an id wins: recent A, B and
  // paired B, C give A, B, C, with B as the recent list has it.
  for (const PrefMap& record : recent) all.push_back(&record);
  for (const PrefMap& record : pairedList) all.push_back(&record);

  std::vector<PrefMap> list;
  std::set<std::string> seen;
  for (const PrefMap* record : all) {
    const std::optional<std::string> id = recordId(*record);
    if (!id || !seen.insert(*id).second) continue;
    // The id is already in seen here, so once a recent record is left out as deactivated, a paired
    // record with the same id does not bring it back.
    if (deactivatedIn(deactivated, *id, uidFromHex(text(*record, "uid")))) continue;
    list.push_back(*record);
  }
  return list;
}

void Touchpoints::remember(const std::string& code, const std::optional<QByteArray>& uid,
                          const std::optional<std::string>& kind, Date now) {
  if (!isTouchpointCode(code) || isTableCode(code)) return;
  const std::vector<PrefMap> recent = records(defaults_.list(keys::known));

  // The earlier record, from the recent list or else the paired one, fills in a UID or kind that
  // this tap did not report.
  std::optional<PrefMap> previous;
  for (const PrefMap& record : recent) {
    if (recordId(record) == code) {
      previous = record;
      break;
    }
  }
  if (!previous) {
    for (const PrefMap& record : paired()) {
      if (recordId(record) == code) {
        previous = record;
        break;
      }
    }
  }

  PrefMap record;
  record.emplace("id", code);
  record.emplace("op", std::round(millisSince1970(now)));
  // A tag that reports an empty UID has none; the old one is not kept.
  if (uid) {
    if (std::string u = hex(*uid); !u.empty()) record.emplace("uid", std::move(u));
  } else if (previous) {
    if (const std::string* u = text(*previous, "uid"); u && !u->empty()) record.emplace("uid", *u);
  }
  const PrefValue given = kind ? PrefValue(*kind) : PrefValue(false);
  // An unknown kind counts as none given, so the kind from the earlier record is kept in both
  // cases.
  std::optional<std::string> piece = stuk(kind ? &given : nullptr);
  if (!piece && previous) {
    const auto it = previous->find("stuk");
    piece = stuk(it == previous->end() ? nullptr : &it->second);
  }
  if (piece) record.emplace("stuk", *piece);

  // Newest first. The new record takes one of the 20 places: in a full list a new code pushes out
  // the last entry, while a known code only moves to the front.
  PrefList list;
  list.emplace_back(std::move(record));
  for (const PrefMap& entry : recent) {
    if (list.size() >= recentLimit) break;
    const std::string* id = text(entry, "id");
    if (id && *id == code) continue;
    list.emplace_back(entry);
  }
  defaults_.set(keys::known, std::move(list));
}

bool Touchpoints::isDeactivated(const std::string& code, const std::optional<QByteArray>& uid) const {
  return deactivatedIn(records(defaults_.list(keys::deactivated)), code, uid);
}

std::optional<std::string> Touchpoints::stuk(const PrefValue* value) {
  const std::string* kind = value ? value->get<std::string>() : nullptr;
  if (!kind) return std::nullopt;
  // Only these three words count as a kind; any other text gives none, so it is not stored by
  // remember().
  if (*kind == "blok" || *kind == "pas" || *kind == "sleutelhanger") return *kind;
  return std::nullopt;
}

std::optional<std::string> Touchpoints::pointStuk(const std::string& code) {
  // Searches known(), so a deactivated touchpoint has no kind here and pointName() gives it the
  // general name.
  for (const PrefMap& record : known()) {
    if (recordId(record) != code) continue;
    const auto it = record.find("stuk");
    return stuk(it == record.end() ? nullptr : &it->second);
  }
  return std::nullopt;
}

std::string Touchpoints::pointName(const std::string& code) {
  // None differs from each of the words below, so a touchpoint without a kind falls through to the
  // last name.
  const std::optional<std::string> kind = pointStuk(code);
  if (kind == "blok") return L10n::text("tagSolidBlock", "Tikblok");
  if (kind == "pas") return L10n::text("tagCard", "Tikpas");
  if (kind == "sleutelhanger") return L10n::text("tagKeyring", "Tiksleutelhanger");
  return L10n::text("tagTouchpoint", "Tikpunt");
}

AppTap Touchpoints::appTapMode() const {
  // One snapshot for both flags, so a switch by chooseAppTap is seen whole or not at all. The
  // second flag counts only when the first is set.
  const ZuveziDefaults::Snapshot stored = defaults_.snapshot();
  if (!stored.flag(keys::withoutTouchpoint)) return AppTap::tagOnly;
  return stored.flag(keys::tapOutWithTouchpoint) ? AppTap::strictOut : AppTap::free;
}

}  // namespace vamsu::lock
