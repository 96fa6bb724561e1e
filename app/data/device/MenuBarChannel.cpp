/*
 * Carries state out to the executable and commands back in. Outgoing, show compares a snapshot
 * with the last one, turns it into a map through toonOf and passes it to the sender. Incoming,
 * listen registers a handler that answers each message and then passes it to handle, which picks
 * the callback or the menu object.
 */
#include "app/data/device/MenuBarChannel.h"

#include "app/core/HostCall.h"
#include "app/core/RunModes.h"
#include "app/data/device/MenuBarMenu.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"
#include "platform/json/Json.h"

namespace vamsu::app {

MenuBarChannel::MenuBarChannel(Send send) : send_(std::move(send)) {
  if (!send_) {
    send_ = [](const std::string& method, const Json& argument) {
      callHost(channels::kMenuBar, method, argument, Json(), nullptr);
    };
  }
}

MenuBarChannel::~MenuBarChannel() { stopListening(); }

void MenuBarChannel::show(const MenuBarShown& shown) {
  // The whole snapshot is compared, so a change in one field, such as the clock text, resends the
  // full map. The first call has nothing to compare with and is sent.
  if (sent_ == shown) return;
  sent_ = shown;
  send_("toon", toonOf(shown));
}

void MenuBarChannel::listen(Commands commands) {
  // A second call while listening keeps the first set of commands.
  if (listening_ || underTest()) return;
  listening_ = true;
  Messenger::current().setHandler(
      channels::kMenuBar,
      [commands = std::move(commands)](const std::string& method, const Json& argument, Responder respond) {
        // The reply goes out before the command runs, so the host's answer does not depend on what
        // the command does or how long it takes.
        respond(Json());
        handle(commands, method, argument);
      },
      ChannelEnd::App);
}

void MenuBarChannel::stopListening() {
  // Only an object that registered the handler removes it; otherwise destroying one that never
  // listened would clear another's.
  if (!listening_) return;
  listening_ = false;
  Messenger::current().setHandler(channels::kMenuBar, nullptr, ChannelEnd::App);
}

void MenuBarChannel::handle(const Commands& commands, const std::string& method, const Json& argument) {
  if (method == "start") {
    if (commands.start) commands.start();
  } else if (method == "stop") {
    if (commands.stop) commands.stop();
  } else if (method == "bewerk") {
    if (argument.is_string() && commands.edit) commands.edit(QString::fromStdString(argument.get<std::string>()));
  } else if ((method == "tab" || method == "menu") && commands.menu) {
    commands.menu->handle(method, argument);
  }
}

Json MenuBarChannel::toonOf(const MenuBarShown& shown) {
  const MenuBarShown::Palette& p = shown.palette;
  Json out = Json::object();
  out["loopt"] = shown.running;
  out["titel"] = shown.title.toStdString();
  out["start"] = shown.start.toStdString();
  out["klok"] = shown.clock.toStdString();
  out["vak"] = shown.course.toStdString();
  out["kleur"] = shown.colour;
  out["kleuren"] = Json{{"vlak", p.surface}, {"tekst", p.text},     {"zacht", p.soft},    {"lijn", p.line},
                        {"spoor", p.track},  {"knop", p.button},    {"opKnop", p.onButton}};
  out["voortgang"] = shown.progress;
  out["pauze"] = shown.paused;
  out["regel"] = shown.line.toStdString();
  out["elders"] = shown.elsewhere;
  out["kanStart"] = shown.canStart;
  out["kanStop"] = shown.canStop;
  return out;
}

}  // namespace vamsu::app
