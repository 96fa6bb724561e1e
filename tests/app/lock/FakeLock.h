#pragma once

#include <QCoreApplication>

#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "tests/support/Waiting.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"

namespace vamsu::testing {

// A scripted stand-in for the executable's end of "vamsu/zuvezi": it keeps
// every call and answers each method as told, null when not told.
class FakeLock {
 public:
  struct Call {
    std::string method;
    Json arguments;
  };

  explicit FakeLock(Messenger& messenger) : messenger_(messenger) {
    messenger_.setHandler(channels::kLock, [this](const std::string& method, const Json& arguments, Responder r) {
      calls.push_back({method, arguments});
      if (answerAll) return r(answerAll(method));
      const auto it = replies.find(method);
      r(it == replies.end() ? MethodResult(Json()) : it->second);
    });
  }
  ~FakeLock() { messenger_.setHandler(channels::kLock, nullptr); }

  std::map<std::string, MethodResult> replies;
  std::function<MethodResult(const std::string& method)> answerAll;
  std::vector<Call> calls;

 private:
  Messenger& messenger_;
};

// Runs the event loop until the future settles, however long that takes: a
// reply is always queued, and the executable's own end may first wait for
// its planning on another thread.
template <typename T>
app::Future<T> settle(app::Future<T> future) {
  waitUntil([&] { return future.isDone(); });
  return future;
}

// How a member's future ended.
enum class Got { Default, Value, TypeError, ChannelError, OtherError, Pending };

inline std::string nameOf(Got got) {
  switch (got) {
    case Got::Default: return "default";
    case Got::Value: return "value";
    case Got::TypeError: return "type error";
    case Got::ChannelError: return "channel error";
    case Got::OtherError: return "other error";
    case Got::Pending: return "pending";
  }
  return "?";
}

// Every member's default is its result type's empty value.
template <typename T>
Got judge(const app::Future<T>& future) {
  if (!future.isDone()) return Got::Pending;
  if (const auto error = future.error()) {
    try {
      std::rethrow_exception(error);
    } catch (const app::ZuveziTypeError&) {
      return Got::TypeError;
    } catch (const app::ZuveziChannelError&) {
      return Got::ChannelError;
    } catch (...) {
      return Got::OtherError;
    }
  }
  if constexpr (std::is_same_v<T, app::Done>) {
    return Got::Default;
  } else {
    return future.value() == T{} ? Got::Default : Got::Value;
  }
}

// One member of the lock facade, called with plain arguments.
struct Member {
  const char* name;
  const char* method;
  std::function<Got(bool wait)> run;  // without waiting: how it stands at once
  // How it stands once a call made after it was answered: the lock answers
  // in turn, so a member that answers at once has answered by then, and one
  // that waits for the user still waits, however busy the machine is.
  std::function<Got()> runThenAsk;
};

template <typename F>
Member member(const char* name, const char* method, F call) {
  return {name, method,
          [call](bool wait) {
            auto future = call();
            return judge(wait ? settle(future) : future);
          },
          [call] {
            auto future = call();
            settle(app::Zuvezi::state());
            return judge(future);
          }};
}

// Every member that calls the lock core (`handled` with one id, since it
// sends nothing for none).
inline std::vector<Member> allMembers() {
  using app::Zuvezi;
  app::FocusSession session;
  session.id = QStringLiteral("s1");
  return {
      member("state", "staat", [] { return Zuvezi::state(); }),
      member("plan", "plan", [] { return Zuvezi::plan(); }),
      member("configure", "instellen", [] { return Zuvezi::configure(std::nullopt, true); }),
      member("setCourse", "vak", [] { return Zuvezi::setCourse(QStringLiteral("v"), QStringLiteral("V")); }),
      member("start", "start", [] { return Zuvezi::start({}, true, false, {}); }),
      member("startBreak", "pauze", [] { return Zuvezi::startBreak(10); }),
      member("resumeBreak", "hervat", [] { return Zuvezi::resumeBreak(); }),
      member("lock", "slot", [] { return Zuvezi::lock(); }),
      member("keepGoing", "doorgaan", [] { return Zuvezi::keepGoing(); }),
      member("stop", "stop", [] { return Zuvezi::stop(); }),
      member("tapOutChosen", "uittikken", [] { return Zuvezi::tapOutChosen(); }),
      member("tableDone", "tafelKlaar", [] { return Zuvezi::tableDone(); }),
      member("tableMore", "tafelNogEven", [] { return Zuvezi::tableMore(); }),
      member("tableSeen", "tafelGezien", [] { return Zuvezi::tableSeen(); }),
      member("adopt", "overnemen", [session] { return Zuvezi::adopt(session); }),
      member("follow", "volg", [session] { return Zuvezi::follow(session); }),
      member("forgetFreed", "vrijVergeten", [] { return Zuvezi::forgetFreed({QStringLiteral("a")}); }),
      member("stopFromElsewhere", "stopElders",
             [] { return Zuvezi::stopFromElsewhere(app::momentOfMicros(0), QStringLiteral("s1")); }),
      member("lastTap", "laatsteTik", [] { return Zuvezi::lastTap(); }),
      member("sessions", "sessies", [] { return Zuvezi::sessions(); }),
      member("handled", "verwerkt", [] { return Zuvezi::handled({QStringLiteral("a")}); }),
      member("uncover", "getekend", [] { return Zuvezi::uncover(5); }),
      member("planSignals", "seintjes", [] { return Zuvezi::planSignals(); }),
      member("dndFailure", "nietStorenFout", [] { return Zuvezi::dndFailure(); }),
      member("setAppTap", "zonderTikpunt", [] { return Zuvezi::setAppTap(true); }),
      member("tapInApp", "tikAan", [] { return Zuvezi::tapInApp(); }),
      member("setParentMode", "ouderModus", [] { return Zuvezi::setParentMode(true); }),
      member("setIslandTimer", "eiland", [] { return Zuvezi::setIslandTimer(true); }),
      member("setDnd", "nietStoren", [] { return Zuvezi::setDnd(true); }),
      member("setRemovalBlock", "verwijderBlok", [] { return Zuvezi::setRemovalBlock(true); }),
      member("addRoutine", "routineToevoegen", [] { return Zuvezi::addRoutine(app::Routine(540, {1})); }),
      member("changeRoutine", "routineWijzigen", [] { return Zuvezi::changeRoutine(0, app::Routine(540, {1})); }),
      member("removeRoutine", "routineWeg", [] { return Zuvezi::removeRoutine(0); }),
      member("setRoutineOn", "routineAan", [] { return Zuvezi::setRoutineOn(0, false); }),
      member("pickApps", "kiesApps", [] { return Zuvezi::pickApps(); }),
      member("chooseApps", "kiesApps", [] { return Zuvezi::chooseApps({QStringLiteral("nl.x")}); }),
      member("chooseSites", "kiesSites", [] { return Zuvezi::chooseSites({QStringLiteral("x.nl")}); }),
      member("allow", "toestemming", [] { return Zuvezi::allow(); }),
      member("notifications", "meldingen", [] { return Zuvezi::notifications(); }),
      member("macChoice", "macKeuze", [] { return Zuvezi::macChoice(); }),
      member("macApps", "macApps", [] { return Zuvezi::macApps(); }),
      member("probe", "proeftik", [] { return Zuvezi::probe(); }),
      member("emergencyStop", "noodUit", [] { return Zuvezi::emergencyStop(); }),
      member("emergencyPreview", "noodWie", [] { return Zuvezi::emergencyPreview(); }),
      member("openAtLogin", "inloggen", [] { return Zuvezi::openAtLogin(true); }),
      member("stepsDone", "stappenGezien", [] { return Zuvezi::stepsDone(); }),
  };
}

// The members that send whatever the test marker says and pass an error
// answer on.
inline bool passesErrors(const Member& m) {
  return std::string(m.name) == "macChoice" || std::string(m.name) == "macApps";
}

}  // namespace vamsu::testing
