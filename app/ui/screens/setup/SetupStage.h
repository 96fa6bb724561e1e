#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/ui/kit/KitWidget.h"

class QImage;
class QScrollArea;
class QVBoxLayout;

namespace vamsu::app {

class BrandLogo;
class KitLabel;
enum class AppIcons;

// One question page of the first-run setup: a back button when there is a
// way back, the logo when asked for and the window is tall enough, the
// picture or else the growing tree (or, without trees, the focus ring),
// the title, an optional explanation, and the question's controls. It is
// laid out against the height it is given: the artwork is 72 high below
// 560, 104 below 800 and 148 from there on.
class SetupStage : public KitWidget {
  Q_OBJECT

 public:
  struct Spec {
    QWidget* picture = nullptr;  // taken over
    QString title;
    std::optional<QString> subtitle{};
    std::function<void()> back{};
    bool logo = false;
    double growth = 0;
    bool tree = false;
  };

  static constexpr int kMaxWidth = 400;
  static constexpr int kSwitchMs = 320;

  // The controls are taken over and stacked under the title.
  SetupStage(Spec spec, const std::vector<QWidget*>& elements, QWidget* parent = nullptr);
  ~SetupStage() override;

  static int artSizeFor(int height);
  int artSize() const { return art_; }
  bool logoShown() const;
  double growth() const { return spec_.growth; }
  bool tree() const { return spec_.tree; }
  void setGrowth(double growth);
  void setTree(bool tree);
  void setLogo(bool logo);
  QScrollArea* scroller() const { return scroll_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitHeight();
  void buildArt();
  void stepFade();

  Spec spec_;
  int art_ = 148;
  QScrollArea* scroll_ = nullptr;
  QWidget* page_ = nullptr;
  BrandLogo* logo_ = nullptr;
  QWidget* logoGap_ = nullptr;
  QWidget* artBox_ = nullptr;
  QPointer<QWidget> artShown_;
  QPointer<QWidget> fadingOut_;
  std::unique_ptr<KitAnimation> fade_;
};

// Lets a label of a stage take as many lines as its width asks for.
void wrapLines(QWidget* label);

// A card of a question that leads on: an icon in a round holder, the title
// and a chevron; a button named by its title.
class PlaceCard : public KitWidget {
  Q_OBJECT

 public:
  PlaceCard(AppIcons icon, const QString& title, std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The picture of the touchpoint question: the touch block, card and
// keyring. On a plate in the text colour in the dark look.
class TagPicture : public KitWidget {
  Q_OBJECT

 public:
  explicit TagPicture(QWidget* parent = nullptr);
  // The picture as it ships with the app; null when it cannot be read.
  static const QImage& image();

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void themeChanged() override;

 private:
  QMargins padding() const;
};

// The sync question's picture: a phone, a tablet and a laptop in outline.
class DevicesPicture : public KitWidget {
  Q_OBJECT

 public:
  explicit DevicesPicture(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vamsu::app
