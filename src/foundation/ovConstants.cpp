/*
 * Fills the records of user-visible texts, either with their defaults or with translations of
 * those defaults. Both ways walk the same table of fields and finish by putting the contact
 * addresses into the texts that mention one. The addresses are copied in, so a change made through
 * MessageAddresses() shows only after a record is filled again.
 */
#include "ovConstants.h"

#include "FormatText.h"
#include "ovTranslate.h"

namespace {

// One row per text, generated from the list macro: the field's name, its default and the member
// pointer through which the loops below write it.
constexpr TGlobalStringDef Defs[] = {
#define OV_GLOBAL_STRING_DEF(Field, Default) {u"" #Field, u"" Default, &TGlobalStrings::Field},
    OV_GLOBAL_STRINGS(OV_GLOBAL_STRING_DEF)
#undef OV_GLOBAL_STRING_DEF
};

struct TAddressField {
  QString TGlobalStrings::*Field;
  QString TMessageAddresses::*Address;
};

constexpr TAddressField AddressFields[] = {
    {&TGlobalStrings::DevMail, &TMessageAddresses::SupportMail},
    {&TGlobalStrings::AnyQuestions, &TMessageAddresses::SupportMail},
    {&TGlobalStrings::GoogleByRequest, &TMessageAddresses::SupportMail},
    {&TGlobalStrings::SetUpEmail, &TMessageAddresses::SupportMail},
    {&TGlobalStrings::AuthError, &TMessageAddresses::SupportMail},
    {&TGlobalStrings::HelpOnline, &TMessageAddresses::HelpOnline},
    {&TGlobalStrings::HelpFiltersRatios, &TMessageAddresses::HelpFiltersRatios},
    {&TGlobalStrings::VideoChannel, &TMessageAddresses::VideoChannel},
};

void InsertAddresses(TGlobalStrings& ARecord) {
  const TMessageAddresses& addresses = MessageAddresses();
  for (const TAddressField& f : AddressFields)
    ARecord.*f.Field = FormatText(ARecord.*f.Field, {addresses.*f.Address});
}

void FillDefaults(TGlobalStrings& ARecord) {
  for (const TGlobalStringDef& def : Defs)
    ARecord.*def.Field = def.Default.toString();
  InsertAddresses(ARecord);
}

// A text with line breaks cannot be a key, so its lines are translated one by one.
QString TranslateLines(const TTranslate& AEngine, const QString& AText, QStringView ASection) {
  QString result;
  qsizetype begin = 0;
  // Runs one step past the end so that the last line is translated too. "a\r\nb" is looked up as
  // "a", an empty piece and "b", and the two break characters are copied unchanged.
  for (qsizetype i = 0; i <= AText.size(); ++i) {
    if (i < AText.size() && AText[i] != u'\r' && AText[i] != u'\n')
      continue;
    result += AEngine.Text(AText.sliced(begin, i - begin), ASection, QString());
    if (i < AText.size())
      result += AText[i];
    begin = i + 1;
  }
  return result;
}

} // namespace

// Built before the ordinary globals of other files, so that their initialisers read filled texts.
[[gnu::init_priority(1000)]] TGlobalStrings GlobalStrings;
[[gnu::init_priority(1000)]] TGlobalStrings GlobalStringsEnglish;

TGlobalStrings::TGlobalStrings() {
  FillDefaults(*this);
}

std::span<const TGlobalStringDef> GlobalStringDefs() {
  return Defs;
}

TMessageAddresses& MessageAddresses() {
  static TMessageAddresses addresses;
  return addresses;
}

void FillGlobalStrings(const TTranslate& AEngine, QStringView ASection, bool UseDefaults,
                       TGlobalStrings& ARecord) {
  if (UseDefaults) {
    FillDefaults(ARecord);
    return;
  }
  // The default text is the lookup key, so the addresses may go in only after translation.
  for (const TGlobalStringDef& def : Defs)
    ARecord.*def.Field = TranslateLines(AEngine, def.Default.toString(), ASection);
  InsertAddresses(ARecord);
}

QString BoolToCheckMark(bool AValue) {
  return AValue ? QStringLiteral(u"\u2714") : QStringLiteral(u"\u2610");
}
