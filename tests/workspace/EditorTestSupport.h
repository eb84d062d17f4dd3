/*
 * Supplies the formats and the small project that the editor tests start from. Fixed locales keep
 * number texts independent of the machine. Each call builds new objects, so tests share no state,
 * but many of them rely on the order and names set here.
 */
#pragma once

#include "EditorSession.h"

#include <QLocale>
#include <memory>

inline FormatSettings EnglishFormat() {
  return FormatSettings::ForLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

inline FormatSettings RussianFormat() {
  return FormatSettings::ForLocale(QLocale(QLocale::Russian, QLocale::Russia));
}

inline std::shared_ptr<TKDXFilter> MakeFilter(const QString& AName) {
  auto filter = std::make_shared<TKDXFilter>();
  filter->Name = AName;
  return filter;
}

inline std::shared_ptr<TKDXRatio> MakeRatio(const QString& AName) {
  auto ratio = std::make_shared<TKDXRatio>();
  ratio->Name = AName;
  return ratio;
}

inline std::shared_ptr<TKDXView> MakeView(const QString& AName) {
  auto view = std::make_shared<TKDXView>();
  view->Name = AName;
  return view;
}

// A project model with the filters "All", "Won" and "Lost", the ratios "Revenue" and "Share"
// (over "Revenue", counted in "Won"), and the views "Automatic" (showing "Won") and "Weekly".
inline std::unique_ptr<TKDXKdxFile> MakeProject() {
  auto file = std::make_unique<TKDXKdxFile>();
  // A new file already comes with a kernel and its code, so both are used without a check.
  TKDXCode& code = *file->Kernel()->Code();
  for (const char* name : {"All", "Won", "Lost"})
    code.Filters()->Add(MakeFilter(QString::fromUtf8(name)));
  // Gives "Won" a real condition, the segment "Won" of "Stage"; "All" and "Lost" have none.
  auto condition = std::make_shared<TKDXParameter>();
  condition->Name = QStringLiteral("Stage");
  condition->Segments()->FromStringList({QStringLiteral("Won")});
  code.Filters()->Elements(1)->Parameters()->Add(condition);
  code.CustomRatios()->Add(MakeRatio(QStringLiteral("Revenue")));
  auto share = MakeRatio(QStringLiteral("Share"));
  // This reference is why "Revenue" cannot be deleted before "Share".
  share->Ratio1 = QStringLiteral("Revenue");
  share->Filter = QStringLiteral("Won");
  code.CustomRatios()->Add(share);
  // The working view comes first, and tests address it as row 0.
  file->Views()->Add(MakeView(WorkingViewName()));
  file->Views()->Elements(0)->Filter = QStringLiteral("Won");
  file->Views()->Add(MakeView(QStringLiteral("Weekly")));
  file->Views()->ActiveView = QStringLiteral("Weekly");
  return file;
}
