#pragma once

// The shown texts of the model's enumerations: their value names, translated.

#include "ovEnum.h"
#include "ovTranslate.h"

#include <QStringList>

template <typename E> QString EnumText(E AValue) {
  return TranslateText(EnumName(AValue));
}

// Every value's text by AText (the translated value name by default), in enumeration order:
// a drop-down whose entry k stands for value k.
template <typename E> QStringList EnumTexts(QString (*AText)(E) = &EnumText<E>) {
  QStringList texts;
  for (int i = 0; i < EnumCount<E>(); ++i)
    texts << AText(E(i));
  return texts;
}

// Value k for entry k, or false for an entry outside the enumeration.
template <typename E> bool StoreEnum(E& AField, int AEntry) {
  if (AEntry < 0 || AEntry >= EnumCount<E>())
    return false;
  AField = E(AEntry);
  return true;
}
