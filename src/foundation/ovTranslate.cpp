/*
 * Looks texts up in an INI dictionary and falls back to the source text or the caller's default
 * when no usable translation exists. The shorter Text overloads end in the three-argument one,
 * which maps a system text to its UI text before asking the dictionary. One engine pointer serves
 * the process, and TranslateText passes texts through while it is null.
 */
#include "ovTranslate.h"

#include "FormatText.h"

#include <utility>

namespace {
// A plain pointer: the engine is never destroyed by the process's end, only by whoever made it
// (the settings free the one they made), so nothing that runs at the end finds it gone.
constinit TTranslate* Instance = nullptr;
} // namespace

TTranslate::TTranslate(const QString& ADictFileName, const QString& ADefaultLanguage)
    : FDefaultLanguage(ADefaultLanguage), FLanguage(ADefaultLanguage),
      FDict(TIniDictionary::FromFile(ADictFileName)) {}

void TTranslate::SetLanguage(const QString& ALanguage) {
  FLanguage = ALanguage;
  FNeedTranslation = FLanguage != FDefaultLanguage;
}

QString TTranslate::Text(const QString& AText, QStringView ASection,
                         const QString& ADefault) const {
  if (!FNeedTranslation || AText.isEmpty())
    return AText;
  QString key = TrimControls(AText).toString();
  {
    // The lock covers only the map. The UI text is copied into key, so the dictionary lookup runs
    // without it.
    const QReadLocker lock(&FSystemToUITextLock);
    if (const auto ui = FSystemToUIText.constFind(key); ui != FSystemToUIText.cend())
      key = *ui;
  }
  const QString& fallback = ADefault.isEmpty() ? key : ADefault;
  const std::optional<QString> translation = FDict.Value(ASection, key);
  if (!translation || FormatPlaceholders(*translation) != FormatPlaceholders(key))
    return fallback;
  return *translation;
}

QString TTranslate::Text(const QString& AText, const QString& ADefault) const {
  return Text(AText, TranslateBelowSection, ADefault);
}

QString TTranslate::Text(const QString& AText) const {
  return Text(AText, TranslateBelowSection, QString());
}

void TTranslate::UITextRegister(const QString& ASystemText, const QString& AUIText) {
  const QWriteLocker lock(&FSystemToUITextLock);
  FSystemToUIText.insert(ASystemText, AUIText);
}

TTranslate* TranslateInstance() {
  return Instance;
}

TTranslate& CreateTranslateInstance(const QString& ADictFileName, const QString& ADefaultLanguage) {
  // With an engine already there, both arguments are ignored.
  if (!Instance)
    Instance = new TTranslate(ADictFileName, ADefaultLanguage);
  return *Instance;
}

void FreeTranslateInstance() {
  // The pointer is cleared before the delete, so a second call deletes null, which does nothing.
  delete std::exchange(Instance, nullptr);
}

QString TranslateText(const QString& AText) {
  const TTranslate* engine = TranslateInstance();
  return engine ? engine->Text(AText) : AText;
}
