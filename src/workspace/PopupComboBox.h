#pragma once

#include <QComboBox>

// A drop-down list that tells when its list is about to open.
class TPopupComboBox final : public QComboBox {
  Q_OBJECT

public:
  using QComboBox::QComboBox;

  void showPopup() override;

signals:
  void PopupOpening();
};
