#pragma once

#include <QString>

class QWidget;

namespace vamsu::app::shell {

// Stages a made-up focus or lock state of a demonstration run, named by
// the run's focus scene, once the study has loaded: "rust" and "zonder" an
// idle lock, "routine" a weekly routine's lock without a session, any other
// name a running focus (its break for "pauze", a countdown for "aftellen"
// and "zonderslot").
void stageFocusTrial(QWidget* shell, const QString& scene);

}  // namespace vamsu::app::shell
