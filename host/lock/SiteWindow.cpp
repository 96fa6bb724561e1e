/*
 * Builds the dialog in its constructor: a heading, an explanation, a text editor filled with the
 * current sites and two buttons. The typed text is neither read nor checked here; the buttons only
 * end the dialog as accepted or rejected, and whoever opened it takes the text from editor().
 */
#include "host/lock/SiteWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "host/lock/MacText.h"

namespace vamsu::host {

SiteWindow::SiteWindow(const std::vector<std::string>& current, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("VamsuSiteKeuze"));
  setWindowTitle(title());
  // Every widget below has this dialog as its parent and is destroyed with it, so nothing here is
  // deleted by hand.
  auto* layout = new QVBoxLayout(this);

  auto* heading = new QLabel(title(), this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  auto* text = new QLabel(explanation(), this);
  text->setWordWrap(true);
  text->setMaximumWidth(320);

  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QStringLiteral("sites"));
  editor_->setFixedSize(320, 180);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor_->setFrameShape(QFrame::StyledPanel);
  QFont font = editor_->font();
  font.setPixelSize(14);
  editor_->setFont(font);
  editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { padding: 6px 4px; }"));
  QStringList lines;
  for (const std::string& site : current) lines << QString::fromStdString(site);
  // Line breaks go only between sites: two sites give two lines with no blank one after them, and
  // an empty list leaves the editor empty.
  editor_->setPlainText(lines.join(u'\n'));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* save = buttons->addButton(MacText::text("Bewaar", "Save", "Sichern", "Enregistrer"),
                                         QDialogButtonBox::AcceptRole);
  save->setObjectName(QStringLiteral("bewaar"));
  // Enter presses the default button only while the focus is outside the editor; inside it, Enter
  // starts a new line.
  save->setDefault(true);
  QPushButton* cancel = buttons->addButton(MacText::text("Annuleer", "Cancel", "Abbrechen", "Annuler"),
                                           QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("annuleer"));
  // The role given to each button decides which of these signals it raises. Either way the dialog
  // is closed but not deleted, so the editor's text can still be read afterwards.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  layout->addWidget(heading);
  layout->addWidget(text);
  layout->addWidget(editor_);
  layout->addWidget(buttons);
  // The user types at once.
  editor_->setFocus();
}

QString SiteWindow::title() {
  return MacText::text("Websites op slot", "Locked websites", "Gesperrte Websites", "Sites verrouillés");
}

// Each translation must keep its %1, since one arg call fills in the example site for whichever
// text comes back.
QString SiteWindow::explanation() {
  // This platform's browsers, with the extension that blanks the sites.
  return MacText::text(
             "Eén website per regel, bijvoorbeeld %1. Werkt in Chromium, Chrome en Firefox met de "
             "extensie van TIRLU.",
             "One website per line, for example %1. Works in Chromium, Chrome and Firefox with the "
             "TIRLU extension.",
             "Eine Website pro Zeile, zum Beispiel %1. Funktioniert in Chromium, Chrome und Firefox "
             "mit der Erweiterung von TIRLU.",
             "Un site par ligne, par exemple %1. Fonctionne dans Chromium, Chrome et Firefox avec "
             "l’extension de TIRLU.")
      .arg(QStringLiteral("youtube.com"));
}

}  // namespace vamsu::host
