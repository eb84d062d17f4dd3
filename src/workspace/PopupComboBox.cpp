/*
 * Emits PopupOpening before the base class opens the list, so a directly connected slot can still
 * change the items about to be shown.
 */
#include "PopupComboBox.h"

void TPopupComboBox::showPopup() {
  emit PopupOpening();
  QComboBox::showPopup();
}
