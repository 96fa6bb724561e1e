#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/data/postbus/PostbusRecords.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class PostbusLine;

// What the mailbox client knows of the account's assistants: whether one is
// linked (and whether that is known since the account last changed), the
// list as last loaded, the open pairing code with the links there were when
// it was made, and the secret of the account last seen.
class PostbusLinks : public QObject {
  Q_OBJECT

 public:
  PostbusLinks(PostbusLine& line, Clock& clock);

  bool linked() const { return linked_; }
  const std::optional<std::vector<PostbusLink>>& links() const { return links_; }
  bool codeOpen() const;
  std::optional<PairCode> code() const { return codeOpen() ? pairCode_ : std::nullopt; }
  // When the code last obtained runs out, open or not.
  std::optional<std::int64_t> codeExpiry() const;
  // An assistant is linked, about to link, or not known to be absent: the
  // rounds keep their short period.
  bool lively() const { return !linkKnown_ || linked_ || codeOpen(); }

  // The account as the client starts with it.
  void takeIdentity();
  // When the study's account is not the one last seen, forgets what was
  // known of that one and says so.
  void checkIdentity();
  // A new account this device made and stored: none of its links is known.
  void adopt(const std::string& secret);
  // The account was deleted.
  void forgetAccount();

  void setLinked(bool value);
  // The list as the server gave it; linked while it holds one.
  void listed(std::vector<PostbusLink> list);
  // The list while a code is open. True when it holds a link that was not
  // there when the code was made: the assistant linked, the code is done.
  bool polled(std::vector<PostbusLink> list);
  void open(PairCode code);
  // Drops the code once it ran out.
  void expire();

 signals:
  // What the rounds' pace or the sheet depends on changed.
  void changed();
  // Only the list changed.
  void listChanged();
  // The server told whether an assistant is linked; `news` when that is
  // not what was known.
  void told(bool linked, bool news);
  // The study's account is another one now (none: `hasSecret` false).
  void accountChanged(bool hasSecret);

 private:
  // The server refused the secret: nothing is linked that the client knows.
  void lose();

  PostbusLine& line_;
  Clock& clock_;
  bool linked_ = false;
  bool linkKnown_ = false;
  std::optional<std::vector<PostbusLink>> links_;
  std::optional<PairCode> pairCode_;
  std::set<std::string> linksAtCode_;
  std::optional<std::string> knownSecret_;
};

}  // namespace vamsu::app
