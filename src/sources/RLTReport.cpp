/*
 * Builds report templates from files and serves the report element of each through getters that
 * answer empty or false when the model has none. The list is filled one file at a time through
 * AddFromFile, which builds a template, turns it away if it is a debug one, and otherwise hands it
 * to Add. Only the constructor that takes a file translates the model and sets IsFromFile.
 */
#include "RLTReport.h"

#include "KDXTranslate.h"

#include <QFileInfo>
#include <algorithm>

TRLTReport::TRLTReport(const FormatSettings& AProgramFormat) {
  Kernel()->FormatSettings()->CurrencyString = AProgramFormat.CurrencyString;
}

TRLTReport::TRLTReport(const QString& AFileName, const FormatSettings& AProgramFormat) {
  // Must run first: the currency check and the translation below work on what it has read.
  LoadFromFile(AFileName);
  // The file's own currency wins; a file without one is in the program's currency.
  QString& currency = Kernel()->FormatSettings()->CurrencyString;
  if (currency.isEmpty())
    currency = AProgramFormat.CurrencyString;
  TranslateKdxElement(*this);
  IsFromFile = true;
}

QString TRLTReport::Name() const {
  return Report() ? Report()->Name : QString();
}

void TRLTReport::SetName(const QString& AValue) {
  // A model built without a file may have no report element yet, so setting the name creates it.
  if (!Report())
    SetReport(std::make_shared<TKDXReport>());
  Report()->Name = AValue;
}

QString TRLTReport::Description() const {
  return Report() ? Report()->Description : QString();
}

QString TRLTReport::SQL() const {
  return Report() ? Report()->SQL : QString();
}

QString TRLTReport::Help() const {
  return Report() ? Report()->Help : QString();
}

QString TRLTReport::HelpRu() const {
  return Report() ? Report()->HelpRu : QString();
}

bool TRLTReport::IsDebug() const {
  return Report() && Report()->IsDebug;
}

bool TRLTReport::ItemFontBold() const {
  return Report() && Report()->ItemFontBold;
}

std::shared_ptr<TRLTReport> TReportList::Find(int AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FItems[AIndex] : nullptr;
}

int TReportList::Add(std::shared_ptr<TRLTReport> AReport) {
  FItems.push_back(std::move(AReport));
  return Count() - 1;
}

void TReportList::Sort(const TComparer& AIsBefore) {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [&](const auto& a, const auto& b) { return AIsBefore(*a, *b); });
}

int TReportList::AddFromFile(const QString& AFileName, const FormatSettings& AProgramFormat) {
  if (!QFileInfo(AFileName).isFile())
    return -1;
  auto report = std::make_shared<TRLTReport>(AFileName, AProgramFormat);
  return report->IsDebug() ? -1 : Add(std::move(report));
}
