#pragma once

#include "IniDictionary.h"

#include <QHash>
#include <QReadWriteLock>
#include <QString>
#include <QStringView>

// The section of a translation file that holds the texts of the user interface.
inline constexpr QStringView TranslateBelowSection = u"Translate Below";

// The translation engine: maps English texts to the texts of the current language through a
// translation file ("key=translation" lines in INI sections). A text with "=" or a line break
// cannot be a key.
class TTranslate {
public:
  // Reads the dictionary from ADictFileName (empty when the file is missing); the current
  // language starts as ADefaultLanguage, so nothing is translated until SetLanguage.
  TTranslate(const QString& ADictFileName, const QString& ADefaultLanguage);

  const QString& Language() const { return FLanguage; }
  // Translation is needed when ALanguage differs (case-sensitively) from the default language.
  // The dictionary stays the one read at creation.
  void SetLanguage(const QString& ALanguage);
  bool IsNeedTranslate() const { return FNeedTranslation; }

  // The translation of AText in ASection, or ADefault when there is none (AText itself, trimmed,
  // when ADefault is empty). AText is unchanged when no translation is needed or it is empty. A
  // translation whose placeholders ("%s", "%d", ...) differ from those of its key is refused.
  QString Text(const QString& AText, QStringView ASection, const QString& ADefault) const;
  QString Text(const QString& AText, const QString& ADefault) const;
  QString Text(const QString& AText) const;

  // Looks up AUIText wherever ASystemText is to be translated (adds or replaces the mapping).
  void UITextRegister(const QString& ASystemText, const QString& AUIText);

private:
  QHash<QString, QString> FSystemToUIText;
  QString FDefaultLanguage;
  QString FLanguage;
  bool FNeedTranslation = false;
  TIniDictionary FDict;
  // Text may run on a query thread while the main thread registers UI texts.
  mutable QReadWriteLock FSystemToUITextLock;
};

// The process-wide engine; null until CreateTranslateInstance. It lives until
// FreeTranslateInstance: the end of the process does not destroy it.
TTranslate* TranslateInstance();
// Creates the process-wide engine when there is none yet, and answers it.
TTranslate& CreateTranslateInstance(const QString& ADictFileName, const QString& ADefaultLanguage);
void FreeTranslateInstance();

// AText translated by the process-wide engine; AText itself while there is none.
QString TranslateText(const QString& AText);
