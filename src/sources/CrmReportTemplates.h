#pragma once

// The report templates of a CRM document: the standard list from the templates folder, the
// user's own list kept in the settings, the lists a connector fills (universal lists, smart
// processes), and the current template, whose SQL drives the load and whose project becomes
// the analysis.

#include "KdxTypes.h"
#include "RLTReport.h"

#include <QString>
#include <functional>
#include <memory>

class TDocument;
class TSettings;

class TCrmReportTemplates {
public:
  using TTemplateProc = std::function<void(TRLTReport&)>;

  TCrmReportTemplates(TDocument& ADocument, TSettings& ASettings);

  // Refills the standard list from the "*.rlt" files of the templates folder ASubDirectory
  // (the user's documents preferred), ordered by Sort; equal sorts keep the file names' order.
  // Debug templates are left out; one that cannot be read is left out and logged.
  void DoFillTemplates(const QString& ASubDirectory);
  // AEnumProc for every template of the list of AReportType, in list order.
  void EnumTemplates(TReportType AReportType, const TTemplateProc& AEnumProc) const;

  // The template at TemplateIndex in the list of the document's ReportType, or none.
  std::shared_ptr<TRLTReport> GetCurrentReport() const;
  int TemplateIndex() const { return FTemplateIndex; }
  // Makes the template at AValue the current one: the document's table takes its alias
  // options, and its first data source shares the document's connection parameters.
  void SetTemplateIndex(int AValue);
  // The number of standard templates, whatever the report type is.
  int GetTemplateCount() const { return FTemplates.Count(); }
  // The current template's file name; empty without one.
  QString GetTempalteFileName() const;

  // The position in the standard list of the template saved as "LastTemplate" (compared in
  // lower case); 0 without one.
  int LastTemplateIndex() const;
  // Saves the current standard template as "LastTemplate"; the first one is the default and
  // is not saved.
  void SaveLastTemplate();

  // The position of the user template of AReport's file (in any letter case), else AReport
  // appended.
  int AddUserReport(std::shared_ptr<TRLTReport> AReport);
  // A template the user picks in the open dialog; none when cancelled.
  std::shared_ptr<TRLTReport> OpenUserReport() const;
  // Replaces ASection with one value per user template: its position, its file name.
  void WriteUserReports(const QString& ASection);
  // Refills the user list from ASection, when it exists; missing files and debug templates are
  // left out, and so is one that cannot be read (logged).
  void ReadUserReports(const QString& ASection);

  TReportList& Templates() { return FTemplates; }
  TReportList& UserReports() { return FUserReports; }
  TReportList& UniversalListsReports() { return FUniversalListsReports; }
  TReportList& SmartReports() { return FSmartReports; }

private:
  const TReportList* ListOf(TReportType AReportType) const;
  QString LastTemplateKey() const;
  // AddFromFile, logging instead of raising a file that cannot be read.
  void AddReadable(TReportList& AList, const QString& AFileName);

  TDocument& FDocument;
  TSettings& FSettings;
  TReportList FTemplates;
  TReportList FUserReports;
  TReportList FUniversalListsReports;
  TReportList FSmartReports;
  int FTemplateIndex = 0;
};
