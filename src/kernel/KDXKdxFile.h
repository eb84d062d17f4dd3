#pragma once

// The project file model: a tree of elements stored as one XML file (".kdx").

#include "KDXColumns.h"
#include "KDXDataSource.h"
#include "KDXKernel.h"
#include "KDXProject.h"
#include "KDXView.h"

class TKDXKdxFile : public TxmlBase {
public:
  // The program version that created the project.
  QString AppVersion;
  // The format version.
  int32_t KdxVersion = 0;
  // Converted from version 42.
  bool Converted = false;
  // Read from a file.
  bool IsFromFile = false;

  TKDXKdxFile() = default;
  // Moved, never copied: a copy would share every element with the original.
  TKDXKdxFile(const TKDXKdxFile&) = delete;
  TKDXKdxFile& operator=(const TKDXKdxFile&) = delete;
  TKDXKdxFile(TKDXKdxFile&&) = default;
  TKDXKdxFile& operator=(TKDXKdxFile&&) = default;

  // Reads the file into a fresh model that replaces this one's content once the whole file
  // was read; on failure this model is unchanged. Version 42 is converted while reading. Only a
  // regular file is read (see TRegularFile).
  void LoadFromFile(const QString& fileName);
  // The same for the bytes of a project file; FileName is then empty.
  void LoadFromBytes(const QByteArray& bytes);
  // Writes the model to the file, atomically: on failure the previous file stays whole.
  void SaveToFile(const QString& fileName) const;
  // The formatted XML text of the model; also written to the file when one is given.
  QString AsText(const QString& fileName = QString()) const;

  // The file name given to the last LoadFromFile.
  const QString& FileName() const { return FFileName; }

  // Shortcuts; none when a link on the way is missing.
  std::shared_ptr<TKDXCode> Code() const;
  std::shared_ptr<TKDXFilters> Filters() const;
  std::shared_ptr<TKDXSource> Source() const;
  std::shared_ptr<TKDXParams> Params() const;
  std::shared_ptr<TKDXUserFields> UserFields() const;
  // The report's sort position, 0 without a report.
  int32_t Sort() const;

  // The view named "Automatic", made at the front of the views when missing.
  std::shared_ptr<TKDXView> View();

  const std::shared_ptr<TKDXDataSources>& DataSources() const { return FDataSources; }
  void SetDataSources(std::shared_ptr<TKDXDataSources> value) { FDataSources = std::move(value); }
  const std::shared_ptr<TKDXColumnsList>& ColumnsList() const { return FColumnsList; }
  void SetColumnsList(std::shared_ptr<TKDXColumnsList> value) { FColumnsList = std::move(value); }
  const std::shared_ptr<TKDXDataColumns>& DataColumns() const { return FDataColumns; }
  void SetDataColumns(std::shared_ptr<TKDXDataColumns> value) { FDataColumns = std::move(value); }
  const std::shared_ptr<TKDXKernel>& Kernel() const { return FKernel; }
  void SetKernel(std::shared_ptr<TKDXKernel> value) { FKernel = std::move(value); }
  const std::shared_ptr<TKDXReport>& Report() const { return FReport; }
  void SetReport(std::shared_ptr<TKDXReport> value) { FReport = std::move(value); }
  const std::shared_ptr<TKDXViews>& Views() const { return FViews; }
  void SetViews(std::shared_ptr<TKDXViews> value) { FViews = std::move(value); }
  const std::shared_ptr<TKDXProject>& Project() const { return FProject; }
  void SetProject(std::shared_ptr<TKDXProject> value) { FProject = std::move(value); }
  const std::shared_ptr<TKDXEMail>& EMail() const { return FEMail; }
  void SetEMail(std::shared_ptr<TKDXEMail> value) { FEMail = std::move(value); }

  OV_CLASS(TKDXKdxFile, TxmlBase, OV_PROP(DataSources), OV_PROP(ColumnsList), OV_PROP(DataColumns),
           OV_PROP(Kernel), OV_PROP(Report), OV_PROP(Views), OV_PROP(Project), OV_PROP(EMail),
           OV_FIELD(AppVersion), OV_FIELD(KdxVersion), OV_FIELD(Converted), OV_FIELD(IsFromFile))

protected:
  // Takes the content of a model just read (of this model's class). A derived class with
  // content of its own takes it too, and calls this.
  virtual void TakeContent(TKDXKdxFile&& loaded);

private:
  void Load(const QByteArray& bytes, const QString& fileName);
  QDomDocument Document() const;

  QString FFileName;
  std::shared_ptr<TKDXDataSources> FDataSources = std::make_shared<TKDXDataSources>();
  std::shared_ptr<TKDXColumnsList> FColumnsList = std::make_shared<TKDXColumnsList>();
  std::shared_ptr<TKDXDataColumns> FDataColumns = std::make_shared<TKDXDataColumns>();
  std::shared_ptr<TKDXKernel> FKernel = std::make_shared<TKDXKernel>();
  std::shared_ptr<TKDXReport> FReport = std::make_shared<TKDXReport>();
  std::shared_ptr<TKDXViews> FViews = std::make_shared<TKDXViews>();
  std::shared_ptr<TKDXProject> FProject = std::make_shared<TKDXProject>();
  std::shared_ptr<TKDXEMail> FEMail = std::make_shared<TKDXEMail>();
};
