// The touchpoints the device has seen, the deactivated ones, and how
// touching works without a touchpoint.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/rules/L10n.h"

namespace vamsu::lock {
namespace {

constexpr std::string_view alphabet = "23456789abcdefghjkmnpqrstuvwxyz";
constexpr std::size_t codeLength = 12;
constexpr std::size_t recentLimit = 20;
// The choice between a break and stopping holds this long after the tap.
constexpr double choiceHolds = 120;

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
  if (!stored || stored->size() % 2 != 0) return std::nullopt;
  for (const char c : *stored) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return QByteArray::fromHex(QByteArray::fromStdString(*stored));
}

bool deactivatedIn(const std::vector<PrefMap>& list, const std::string& code, const std::optional<QByteArray>& uid) {
  const std::string uidText = uid ? hex(*uid) : std::string();
  return std::any_of(list.begin(), list.end(), [&](const PrefMap& entry) {
    const std::string* id = text(entry, "id");
    if (id && *id == code) return true;
    const std::string* u = text(entry, "uid");
    return !uidText.empty() && u && *u == uidText;
  });
}

}  // namespace

bool ZuveziCore::isTouchpointCode(std::string_view code) {
  return code.size() == codeLength &&
         std::all_of(code.begin(), code.end(), [](char c) { return alphabet.find(c) != std::string_view::npos; });
}

bool ZuveziCore::isTableCode(std::string_view code) { return isTouchpointCode(code) && code.starts_with("zt"); }

std::vector<PrefMap> ZuveziCore::paired() {
  const PrefList stored = defaults.list(keys::touchpoints);
  const std::vector<PrefMap> list = records(stored);
  const PrefList& kept = list.empty() ? PrefList{} : stored;
  std::lock_guard<std::mutex> guard(pairedLock);
  if (pairedCache && pairedCache->first == kept) return pairedCache->second;
  pairedCache.emplace(kept, list);
  return list;
}

std::vector<PrefMap> ZuveziCore::known() {
  const std::vector<PrefMap> recent = records(defaults.list(keys::known));
  const std::vector<PrefMap> pairedList = paired();
  const std::vector<PrefMap> deactivated = records(defaults.list(keys::deactivated));

  std::vector<const PrefMap*> all;
  if (recent.empty()) {
    if (const auto last = defaults.get(keys::lastTapTouchpoint)) {
      for (const PrefMap& record : pairedList) {
        if (recordId(record) == *last) {
          all.push_back(&record);
          break;
        }
      }
    }
  }
  for (const PrefMap& record : recent) all.push_back(&record);
  for (const PrefMap& record : pairedList) all.push_back(&record);

  std::vector<PrefMap> list;
  std::set<std::string> seen;
  for (const PrefMap* record : all) {
    const std::optional<std::string> id = recordId(*record);
    if (!id || !seen.insert(*id).second) continue;
    if (deactivatedIn(deactivated, *id, uidFromHex(text(*record, "uid")))) continue;
    list.push_back(*record);
  }
  return list;
}

void ZuveziCore::remember(const std::string& code, const std::optional<QByteArray>& uid,
                          const std::optional<std::string>& kind, Date now) {
  if (!isTouchpointCode(code) || isTableCode(code)) return;
  const std::vector<PrefMap> recent = records(defaults.list(keys::known));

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
  std::optional<std::string> piece = stuk(kind ? &given : nullptr);
  if (!piece && previous) {
    const auto it = previous->find("stuk");
    piece = stuk(it == previous->end() ? nullptr : &it->second);
  }
  if (piece) record.emplace("stuk", *piece);

  PrefList list;
  list.emplace_back(std::move(record));
  for (const PrefMap& entry : recent) {
    if (list.size() >= recentLimit) break;
    const std::string* id = text(entry, "id");
    if (id && *id == code) continue;
    list.emplace_back(entry);
  }
  defaults.set(keys::known, std::move(list));
}

bool ZuveziCore::isDeactivated(const std::string& code, const std::optional<QByteArray>& uid) const {
  return deactivatedIn(records(defaults.list(keys::deactivated)), code, uid);
}

std::optional<std::string> ZuveziCore::stuk(const PrefValue* value) {
  const std::string* kind = value ? value->get<std::string>() : nullptr;
  if (!kind) return std::nullopt;
  if (*kind == "blok" || *kind == "pas" || *kind == "sleutelhanger") return *kind;
  return std::nullopt;
}

std::optional<std::string> ZuveziCore::pointStuk(const std::string& code) {
  for (const PrefMap& record : known()) {
    if (recordId(record) != code) continue;
    const auto it = record.find("stuk");
    return stuk(it == record.end() ? nullptr : &it->second);
  }
  return std::nullopt;
}

std::string ZuveziCore::pointName(const std::string& code) {
  const std::optional<std::string> kind = pointStuk(code);
  if (kind == "blok") return L10n::text("tagSolidBlock", "Tikblok");
  if (kind == "pas") return L10n::text("tagCard", "Tikpas");
  if (kind == "sleutelhanger") return L10n::text("tagKeyring", "Tiksleutelhanger");
  return L10n::text("tagTouchpoint", "Tikpunt");
}

AppTap ZuveziCore::appTapMode() const {
  const Snapshot stored = defaults.snapshot();
  if (!stored.flag(keys::withoutTouchpoint)) return AppTap::tagOnly;
  return stored.flag(keys::tapOutWithTouchpoint) ? AppTap::strictOut : AppTap::free;
}

std::optional<std::string> ZuveziCore::chooseAppTap(bool on, bool strict, Date now) {
  const AppTap wanted = !on ? AppTap::tagOnly : strict ? AppTap::strictOut : AppTap::free;
  bool allowed = true;
  if (wanted != appTapMode()) {
    recover(now);
    const Snapshot stored = defaults.snapshot();
    allowed = !rules(stored).held(session(stored), routineLock(now), now);
  }
  if (wanted == AppTap::strictOut && known().empty() && !cameraPaired()) return "tikpunt";
  if (wanted != appTapMode() && !allowed) return "opSlot";

  Changes c;
  c.set(keys::withoutTouchpoint, on).set(keys::tapOutWithTouchpoint, wanted == AppTap::strictOut);
  defaults.commit(std::move(c));
  return std::nullopt;
}

std::optional<Date> ZuveziCore::choiceAt() const {
  const Snapshot stored = defaults.snapshot();
  if (stored.get(keys::choiceSession) != stored.get(keys::sessionId)) return std::nullopt;
  return stored.get(keys::choiceAt);
}

std::optional<Outcome> ZuveziCore::tapOutAfterChoice(Date now) {
  recover(now);
  const Snapshot stored = defaults.snapshot();
  const std::optional<Session> s = session(stored);
  if (!s) return std::nullopt;
  const std::optional<Date> offered = choiceAt();
  if (!offered || now < *offered || secondsBetween(*offered, now) >= choiceHolds) return std::nullopt;

  const Decision d = rules(stored).tap(s, now);
  const auto* choose = d.get<Decision::Choose>();
  if (!choose) return std::nullopt;

  Changes c;
  c.remove(keys::choiceAt.name).remove(keys::choiceSession.name);
  defaults.commit(std::move(c));
  return apply(Decision::stop(choose->early), now);
}

}  // namespace vamsu::lock
