/*
 * Keeps four report lists and one index, which counts within whichever list the document's report
 * type selects at the time of the call. The same index can therefore mean another template once
 * that type changes. The standard list is filled from a folder and the user list from the
 * settings, both through AddReadable, so a file that raises Exception costs only itself. The
 * settings remember templates by file name, because positions shift when files come and go.
 */
#include "CrmReportTemplates.h"

#include "OpenFileDialog.h"
#include "ovConstants.h"
#include "ovDataSourceOnline.h"
#include "ovDataSourceTypes.h"
#include "ovDbgReports.h"
#include "ovException.h"
#include "ovSettings.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <algorithm>

TCrmReportTemplates::TCrmReportTemplates(TDocument& ADocument, TSettings& ASettings)
    : FDocument(ADocument), FSettings(ASettings) {}

void TCrmReportTemplates::DoFillTemplates(const QString& ASubDirectory) {
  // Cleared before the folder is checked, so a missing folder leaves an empty list rather than the
  // templates of an earlier fill.
  FTemplates.Clear();
  const QDir folder(FSettings.TemplatesPath(ASubDirectory, true, QString()));
  if (!folder.exists())
    return;
  // Listing by name supplies the order that templates with equal Sort values keep after the sort
  // below.
  for (const QString& name :
       folder.entryList({QStringLiteral("*.rlt")}, QDir::Files | QDir::Readable, QDir::Name))
    AddReadable(FTemplates, folder.filePath(name));
  FTemplates.Sort([](const TRLTReport& a, const TRLTReport& b) { return a.Sort() < b.Sort(); });
}

void TCrmReportTemplates::EnumTemplates(TReportType AReportType,
                                        const TTemplateProc& AEnumProc) const {
  const TReportList* list = ListOf(AReportType);
  // Calling an empty std::function would throw, so no procedure means no walk, just like a type
  // without a list.
  if (!AEnumProc || !list)
    return;
  for (const auto& report : *list)
    AEnumProc(*report);
}

std::shared_ptr<TRLTReport> TCrmReportTemplates::GetCurrentReport() const {
  const TReportList* list = ListOf(FDocument.Params()->ReportType);
  return list ? list->Find(FTemplateIndex) : nullptr;
}

void TCrmReportTemplates::SetTemplateIndex(int AValue) {
  // Stored before the lookup, because GetCurrentReport reads it. It stays stored when no template
  // is found there; the table options are then left as they were.
  FTemplateIndex = AValue;
  const std::shared_ptr<TRLTReport> report = GetCurrentReport();
  if (!report)
    return;
  TGridArrayWrapper& table = FDocument.GetDataObj();
  table.SetAliasIsFieldPath(report->AliasIsFieldPath);
  table.SetHiddenTablePrefix(report->HiddenTablePrefix);
  // A template without data sources gets one first, since the next step hands the document's
  // parameters to its source.
  if (report->DataSources()->IsEmpty())
    report->DataSources()->Add(std::make_shared<TKDXSource>());
  report->Source()->SetParams(FDocument.Params());
}

QString TCrmReportTemplates::GetTempalteFileName() const {
  if (FTemplateIndex < 0)
    return {};
  const std::shared_ptr<TRLTReport> report = GetCurrentReport();
  return report ? report->FileName() : QString();
}

int TCrmReportTemplates::LastTemplateIndex() const {
  const QString stored = FSettings.Ini().value(LastTemplateKey()).toString();
  if (stored.isEmpty())
    return 0;
  const QLocale locale(FSettings.Locale());
  const QString wanted = locale.toLower(stored);
  // The saved name may belong to a file that is no longer listed; the search then falls through to
  // the default position 0.
  for (int i = 0; i < FTemplates.Count(); ++i)
    if (locale.toLower(FTemplates.Item(i)->FileName()) == wanted)
      return i;
  return 0;
}

void TCrmReportTemplates::SaveLastTemplate() {
  if (FTemplateIndex <= 0 || FTemplateIndex >= FTemplates.Count())
    return;
  FSettings.Ini().setValue(LastTemplateKey(), GetTempalteFileName());
}

int TCrmReportTemplates::AddUserReport(std::shared_ptr<TRLTReport> AReport) {
  // When the file is already listed, AReport is dropped and the existing item stays, so the caller
  // should go on with the item at the returned position.
  for (int i = 0; i < FUserReports.Count(); ++i)
    if (FUserReports.Item(i)->FileName().compare(AReport->FileName(), Qt::CaseInsensitive) == 0)
      return i;
  return FUserReports.Add(std::move(AReport));
}

std::shared_ptr<TRLTReport> TCrmReportTemplates::OpenUserReport() const {
  const std::shared_ptr<IOpenFileDialog> dialog = OpenFileDialog();
  if (!dialog)
    return nullptr;
  const QString fileName = dialog->GetOpenFileName(
      FilterToQtFilter(GlobalStrings.CorvexReports + QStringLiteral("(*.rlt)|*.rlt")),
      QStringLiteral("rlt"), QString());
  if (fileName.isEmpty())
    return nullptr;
  // The template is only built here; it joins the user list through AddUserReport.
  return std::make_shared<TRLTReport>(fileName, FSettings.FormatSet());
}

void TCrmReportTemplates::WriteUserReports(const QString& ASection) {
  QSettings& ini = FSettings.Ini();
  // The whole section goes first: saving three templates over five would otherwise leave keys 3
  // and 4 behind, and ReadUserReports would bring them back.
  ini.remove(ASection);
  for (int i = 0; i < FUserReports.Count(); ++i)
    ini.setValue(ASection + u'/' + QString::number(i), FUserReports.Item(i)->FileName());
}

void TCrmReportTemplates::ReadUserReports(const QString& ASection) {
  QSettings& ini = FSettings.Ini();
  ini.beginGroup(ASection);
  QStringList names = ini.childKeys();
  // The store lists names as text ("10" before "2"); the positions are numbers.
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    // A name that is not a number converts to 0 and sorts beside "0"; the stable sort keeps such
    // equals in stored order.
    return a.toLongLong() < b.toLongLong();
  });
  QStringList fileNames;
  // The values are read before endGroup, because the key names are relative to the section.
  for (const QString& name : names)
    fileNames << ini.value(name).toString();
  ini.endGroup();
  if (names.isEmpty())
    return;
  FUserReports.Clear();
  for (const QString& fileName : fileNames)
    AddReadable(FUserReports, fileName);
}

const TReportList* TCrmReportTemplates::ListOf(TReportType AReportType) const {
  // A type not named here has no list; callers take nullptr as having no templates.
  switch (AReportType) {
  case TReportType::rtStandart:
    return &FTemplates;
  case TReportType::rtCustom:
    return &FUserReports;
  case TReportType::rtUniversalLists:
    return &FUniversalListsReports;
  case TReportType::rtSmart:
    return &FSmartReports;
  }
  return nullptr;
}

QString TCrmReportTemplates::LastTemplateKey() const {
  return TOnlineDocumentBase::SessionsSection(FDocument.GetTypeName()) +
         QStringLiteral("/LastTemplate");
}

void TCrmReportTemplates::AddReadable(TReportList& AList, const QString& AFileName) {
  try {
    AList.AddFromFile(AFileName, FSettings.FormatSet());
  } catch (const Exception& e) {
    if (TOvLog* log = TOvLog::Instance())
      log->Warn(
          QStringLiteral("The report template %1 is skipped: %2").arg(AFileName, e.Message()));
  }
}
