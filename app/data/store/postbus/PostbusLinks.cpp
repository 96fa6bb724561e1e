/*
 * Holds the open pairing code and the list of linked assistants for one account, named by
 * knownSecret_, and drops them when the account changes. open() remembers which links existed when
 * the code was made, and polled() compares against that set to notice a new one. A refusal
 * signalled by the line clears the list through lose().
 */
#include "app/data/store/postbus/PostbusLinks.h"

#include <algorithm>

#include "app/data/store/postbus/PostbusLine.h"

namespace vamsu::app {
namespace {

std::optional<std::string> secretOf(const PostbusLine& line) {
  const auto id = line.identity();
  return id ? std::optional(id->secret) : std::nullopt;
}

}  // namespace

PostbusLinks::PostbusLinks(PostbusLine& line, Clock& clock) : line_(line), clock_(clock) {
  connect(&line_, &PostbusLine::refused, this, &PostbusLinks::lose);
}

bool PostbusLinks::codeOpen() const { return pairCode_ && clock_.nowMicros() < pairCode_->expiresAtMicros; }

std::optional<std::int64_t> PostbusLinks::codeExpiry() const {
  return pairCode_ ? std::optional(pairCode_->expiresAtMicros) : std::nullopt;
}

void PostbusLinks::takeIdentity() { knownSecret_ = secretOf(line_); }

void PostbusLinks::checkIdentity() {
  const std::optional<std::string> secret = secretOf(line_);
  if (secret == knownSecret_) return;
  knownSecret_ = secret;
  pairCode_.reset();
  links_.reset();
  linked_ = linkKnown_ = false;
  emit accountChanged(secret.has_value());
}

void PostbusLinks::adopt(const std::string& secret) {
  knownSecret_ = secret;
  // An empty list means there are known to be no links; a reset one, as in checkIdentity(), means
  // the list has yet to be fetched.
  links_ = std::vector<PostbusLink>{};
  linked_ = linkKnown_ = false;
}

void PostbusLinks::forgetAccount() {
  knownSecret_.reset();
  pairCode_.reset();
  links_ = std::vector<PostbusLink>{};
  linked_ = linkKnown_ = false;
  emit accountChanged(false);
}

void PostbusLinks::setLinked(bool value) {
  // The first answer counts as news even when it is false, because linked_ starts out false
  // without being known.
  const bool news = value != linked_ || !linkKnown_;
  linked_ = value;
  linkKnown_ = true;
  emit told(value, news);
  if (news) emit changed();
}

void PostbusLinks::listed(std::vector<PostbusLink> list) {
  const bool any = !list.empty();
  links_ = std::move(list);
  setLinked(any);
}

bool PostbusLinks::polled(std::vector<PostbusLink> list) {
  // Compares ids, not counts: with a and b noted, a list of b and c still reports c as new.
  const bool fresh = std::any_of(list.begin(), list.end(),
                                 [&](const PostbusLink& link) { return !linksAtCode_.contains(link.id); });
  links_ = std::move(list);
  if (!fresh) {
    emit listChanged();
    return false;
  }
  pairCode_.reset();
  setLinked(true);
  // setLinked() stays quiet when another assistant was already linked, yet the code has just
  // closed.
  emit changed();
  return true;
}

void PostbusLinks::open(PairCode code) {
  pairCode_ = std::move(code);
  linksAtCode_.clear();
  for (const PostbusLink& link : links_.value_or(std::vector<PostbusLink>{})) linksAtCode_.insert(link.id);
  emit changed();
}

void PostbusLinks::expire() {
  // A code still running is left alone; it stops being open at the exact moment of expiry.
  if (!pairCode_ || codeOpen()) return;
  pairCode_.reset();
  emit changed();
}

void PostbusLinks::lose() {
  linked_ = false;
  links_.reset();
  emit changed();
}

}  // namespace vamsu::app
