/*
 * Turns the current shell model and the keyboard focus into one map for the executable, and passes
 * the executable's commands on to MenuBarSync. The shellChanged signal leads to push, which reads
 * the model afresh; focus changes have no signal here, so push must be called for them.
 */
#include "app/data/device/MenuBarMenu.h"

#include "app/core/HostCall.h"
#include "app/data/device/MenuShell.h"
#include "platform/channels/ChannelNames.h"
#include "platform/json/Json.h"

namespace vamsu::app {

MenuBarMenu::MenuBarMenu(std::function<bool()> textFocus, std::function<void(const Json&)> send, QObject* parent)
    : QObject(parent), textFocus_(std::move(textFocus)), send_(std::move(send)) {
  if (!send_) {
    send_ = [](const Json& map) { callHost(channels::kMenuBar, "menu", map, Json(), nullptr); };
  }
}

MenuBarMenu::~MenuBarMenu() { detach(); }

// Without a model the map still has all its keys: no tabs, -1 as the selection and false for the
// shell's flags.
Json MenuBarMenu::mapOf(const MenuShell* model, bool textFocus) {
  Json tabs = Json::array();
  if (model) {
    for (const QString& title : model->tabbladen) tabs.push_back(title.toStdString());
  }
  return Json{{"tabbladen", std::move(tabs)},
              {"gekozen", model ? model->gekozen : -1},
              {"schil", model ? model->schil : false},
              {"tekst", textFocus},
              {"kanZoek", model ? model->kanZoek : false},
              {"kanTaak", model ? model->kanTaak : false}};
}

void MenuBarMenu::attach() {
  if (followed_) return;
  followed_ = connect(&MenuBarSync::instance(), &MenuBarSync::shellChanged, this, &MenuBarMenu::push);
  push();
}

void MenuBarMenu::detach() {
  if (!followed_) return;
  disconnect(followed_);
  followed_ = {};
}

void MenuBarMenu::push() {
  const auto model = MenuBarSync::shell();
  const Json map = mapOf(model.get(), textFocus_ && textFocus_());
  std::string text = map.dump();
  // Comparing the text catches a newly published model with the same contents, which still raises
  // the signal.
  if (sent_ == text) return;
  sent_ = std::move(text);
  send_(map);
}

void MenuBarMenu::handle(const std::string& method, const Json& arguments) {
  if (method == "tab" && arguments.is_number_integer()) {
    const auto position = arguments.get<std::int64_t>();
    // The range is checked on 64 bits before narrowing, so a huge number cannot wrap into a valid
    // tab; MenuBarSync::tab then checks it against the real titles.
    if (position >= 0 && position <= 1'000'000) MenuBarSync::tab(static_cast<int>(position));
  } else if (method == "menu" && arguments.is_string()) {
    MenuBarSync::menu(QString::fromStdString(arguments.get<std::string>()));
  }
}

}  // namespace vamsu::app
