/*
 * Rebuilds a menu as one exclusive group of checkable ratio items, each of which reports its
 * ratio's name when triggered.
 */
#include "ChartRatioMenu.h"

#include "MenuClear.h"
#include "Ratio.h"
#include "RatioMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

void FillChartRatioMenu(QMenu& AMenu, const TFinance& AFin, const TRatio* AShown,
                        const std::function<void(const QString&)>& AChoose) {
  ClearMenu(AMenu);
  // Exclusive: a click on the checked item leaves it checked.
  auto* group = new QActionGroup(&AMenu);
  for (const TRatio* ratio : ChartRatioChoices(AFin)) {
    const QString name = ratio->Name();
    // Doubling "&" keeps it from marking a shortcut key. It changes only this copy, so the item's
    // data and AChoose get the real name.
    QString caption = name;
    QAction* item = AMenu.addAction(caption.replace(u'&', QStringLiteral("&&")));
    item->setCheckable(true);
    item->setChecked(ratio == AShown);
    item->setData(name);
    group->addAction(item);
    QObject::connect(item, &QAction::triggered, &AMenu, [AChoose, name] { AChoose(name); });
  }
}
