#pragma once

// Report templates (".rlt"): a project file model whose report element names a ready-made CRM
// report, with its SQL over the CRM cache, and the list that owns them.

#include "FormatSettings.h"
#include "KDXKdxFile.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TRLTReport : public TKDXKdxFile {
public:
  // An empty model in the program's currency.
  explicit TRLTReport(const FormatSettings& AProgramFormat);
  // The template of the file, its names translated into the interface language. Raises the
  // reader's error for a file that cannot be read.
  TRLTReport(const QString& AFileName, const FormatSettings& AProgramFormat);

  // What the document's table uses when it derives column titles from the query's aliases.
  QString HiddenTablePrefix;
  bool AliasIsFieldPath = false;

  QString Name() const;
  void SetName(const QString& AValue);
  QString Description() const;
  QString SQL() const;
  QString Help() const;
  QString HelpRu() const;
  bool IsDebug() const;
  bool ItemFontBold() const;
};

// A list that owns its templates.
class TReportList {
public:
  using TComparer = std::function<bool(const TRLTReport&, const TRLTReport&)>;

  int Count() const { return static_cast<int>(FItems.size()); }
  const std::shared_ptr<TRLTReport>& Item(int AIndex) const { return FItems.at(AIndex); }
  // The template at the index, or none outside the list.
  std::shared_ptr<TRLTReport> Find(int AIndex) const;
  int Add(std::shared_ptr<TRLTReport> AReport);
  void Clear() { FItems.clear(); }
  // Orders by AIsBefore; templates it does not tell apart keep their order.
  void Sort(const TComparer& AIsBefore);
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // Appends the template of the file and answers its index; -1 for a missing file and for a
  // debug template. Raises the reader's error for a file that cannot be read.
  int AddFromFile(const QString& AFileName, const FormatSettings& AProgramFormat);

private:
  std::vector<std::shared_ptr<TRLTReport>> FItems;
};
