#include "MenuClear.h"

#include <QActionGroup>
#include <QMenu>

void ClearMenu(QMenu& AMenu) {
  AMenu.clear();
  for (QActionGroup* group : AMenu.findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly)) {
    // Out of the menu at once, so that the next fill finds only its own group.
    group->setParent(nullptr);
    group->deleteLater();
  }
}
