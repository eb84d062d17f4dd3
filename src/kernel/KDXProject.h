/*
 * Plain data classes for project options, the report section and mail, whose OV_CLASS tables list
 * the members that generic code can walk by name. The options and the report section each create
 * an empty nested list, so its accessor gives a non-null pointer until the setter is passed null.
 * The setters check nothing and notify nobody, so code that changes a value must start a
 * recalculation itself.
 */
#pragma once

// Project options, the report template section and the mail settings.

#include "KDXDataSource.h"

// Another project, named, whose ratios this project uses.
class TKDXSubProject : public TxmlBaseNamed {
public:
  OV_CLASS(TKDXSubProject, TxmlBaseNamed)
};

class TKDXSubProjects : public TKDXList<TKDXSubProject> {
public:
  OV_CLASS(TKDXSubProjects, TxmlList)
};

class TKDXProject : public TxmlBase {
public:
  TPeriodFast PeriodFast = TPeriodFast::Custom;
  TComparePeriod ComparePeriod = TComparePeriod::NoCompare;
  // TFinance::IsComparePeriods reads this flag alone; ComparePeriod has no say in it.
  bool IsCompare = false;
  bool IsBars = false;
  bool IsReload = false;
  bool EmptyValueShowInChart = false;

  const std::shared_ptr<TKDXSubProjects>& SubProjects() const { return FSubProjects; }
  void SetSubProjects(std::shared_ptr<TKDXSubProjects> value) { FSubProjects = std::move(value); }

  OV_CLASS(TKDXProject, TxmlBase, OV_PROP(SubProjects), OV_FIELD(PeriodFast),
           OV_FIELD(ComparePeriod), OV_FIELD(IsCompare), OV_FIELD(IsBars), OV_FIELD(IsReload),
           OV_FIELD(EmptyValueShowInChart))

private:
  std::shared_ptr<TKDXSubProjects> FSubProjects = std::make_shared<TKDXSubProjects>();
};

// The report template section, named after the template.
class TKDXReport : public TxmlBaseNamed {
public:
  // Position in template lists.
  int32_t Sort = 0;
  bool ItemFontBold = false;
  QString Description;
  QString Help;
  QString HelpRu;
  QString SQL;
  bool IsDebug = false;
  bool IsPro = false;

  const std::shared_ptr<TKDXUserFields>& UserFields() const { return FUserFields; }
  // Keeps the given list itself, not a copy, so later changes made through the caller's pointer
  // show here.
  void SetUserFields(std::shared_ptr<TKDXUserFields> value) { FUserFields = std::move(value); }

  OV_CLASS(TKDXReport, TxmlBaseNamed, OV_PROP(UserFields), OV_FIELD(Sort), OV_FIELD(ItemFontBold),
           OV_FIELD(Description), OV_FIELD(Help), OV_FIELD(HelpRu), OV_FIELD(SQL, AsNode("SQL")),
           OV_FIELD(IsDebug), OV_FIELD(IsPro))

private:
  std::shared_ptr<TKDXUserFields> FUserFields = std::make_shared<TKDXUserFields>();
};

// The mail settings of the report.
class TKDXEMail : public TxmlBaseNamed {
public:
  QString Host;
  int32_t Port = 0;
  QString Username;
  QString Header;

  // In clear; stored protected.
  const QString& Password() const { return FPassword; }
  void SetPassword(const QString& value) { FPassword = value; }

  // KDX_SECRET pastes the name onto an F, so the entry depends on the field being called
  // FPassword.
  OV_CLASS(TKDXEMail, TxmlBaseNamed, OV_FIELD(Host), OV_FIELD(Port), OV_FIELD(Username),
           KDX_SECRET(Password), OV_FIELD(Header))

private:
  QString FPassword;
};
