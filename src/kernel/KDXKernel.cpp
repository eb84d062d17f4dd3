/*
 * Joins a fixed prefix and two enum names into the field codes of a rating.
 */
#include "KDXKernel.h"

QString TKDXRating::NameRating() const {
  if (EntityType == TEntityType::None)
    return {};
  return QStringLiteral("CORVEX") + EnumName(RatingType) + EnumName(EntityType);
}

QString TKDXRating::NameRatingDetails() const {
  // An empty code stays empty instead of becoming a bare DETAILS.
  const QString name = NameRating();
  return name.isEmpty() ? name : name + QStringLiteral("DETAILS");
}
