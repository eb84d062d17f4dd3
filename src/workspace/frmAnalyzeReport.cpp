// The analysis frame's part of the HTML report: its periods and its view sections.

#include "frmAnalyze.h"

#include "HtmlReport.h"
#include "KDXKdxFile.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "Project.h"
#include "PropertiesArr.h"
#include "ovDateUtils.h"
#include "ovTranslate.h"
#include "ovTypes.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSplitter>

// Without a project the texts stay empty; Base is set only when the engine compares periods.
TFrameAnalyze::TReportPeriods TFrameAnalyze::ReportPeriods() const {
  TReportPeriods periods;
  if (!FProject)
    return periods;
  const TFinance& fin = FProject->Fin();
  const FormatSettings format = UserFormatSettings();
  periods.CurrentStart = DateToStr(fin.CurPeriodFrom(), format);
  periods.CurrentEnd = DateToStr(fin.CurPeriodTo(), format);
  if (fin.IsComparePeriods())
    periods.Base =
        std::pair{DateToStr(fin.BasePeriodFrom(), format), DateToStr(fin.BasePeriodTo(), format)};
  return periods;
}

// Each section is made by loading its view into this very frame, so the user's state is kept first
// and brought back on leaving. AStep runs once before each section.
QString TFrameAnalyze::ReportSections(bool AOnlyCurrent, QString& AFirstEvaluation,
                                      const std::function<void()>& AStep) {
  if (!FProject)
    return {};
  TKDXKdxFile& kdxFile = *FProject->KdxFile();
  SaveView();
  // Ends after the view came back: the panes then have the minimum sizes they had.
  const TSplitterSizesGuard sizes(findChildren<QSplitter*>());
  // LoadView writes the trigger and chart ratios of other views into the working view, so a
  // reference to it would not keep the user's state; a copy does.
  const std::shared_ptr<TKDXView> saved = KdxClone(*kdxFile.View());
  const bool needSave = NeedSave();
  const TAnalyzeTab tab = FState.ActiveTab;
  // Runs on every way out, an exception from AStep included. The tab follows LoadView, which sets
  // a tab of its own, and the need-save flag comes last so that the report leaves it as found.
  const auto restore = qScopeGuard([&] {
    LoadView(saved.get());
    SetActiveTab(tab);
    SaveView();
    SetNeedSave(needSave);
  });
  QString html;
  if (AOnlyCurrent) {
    AStep();
    return ReportSection(*kdxFile.View(), false, AFirstEvaluation);
  }
  TKDXViews& views = *kdxFile.Views();
  // With a single view there is nothing beyond index 0, so the active tab's table is reported
  // without loading a view.
  if (views.Count() == 1) {
    AStep();
    return ReportTable();
  }
  // Index 0 is skipped: four views give the sections of views 1, 2 and 3, and three steps.
  for (int index = 1; index < views.Count(); ++index) {
    AStep();
    html += ReportSection(*views.Item(index), true, AFirstEvaluation);
  }
  return html;
}

QString TFrameAnalyze::ReportSection(const TKDXView& AView, bool AAllTabs,
                                     QString& AFirstEvaluation) {
  LoadView(&AView);
  const QString title = AView.Comment.isEmpty() ? AView.Name : AView.Comment;
  QString html;
  // A chart view gives its picture alone in a report of all views; in a report of the current view
  // the table follows the picture.
  if (AView.Trigger()->ShowType == TRobotShowType::Chart) {
    QImage picture;
    {
      // The report's chart size lasts only for this inner block, so the panes are back before the
      // table is built.
      const TSplitterSizesGuard reportSize = SetChartSizeForHTML();
      picture = FReportPicture ? FReportPicture() : ChartPicture();
    }
    html += ReportTitleLine(title) + PictureHtml(picture);
    if (AAllTabs)
      return html;
  }
  // The board has no table in the report: what remains is the picture, if one was made, or an
  // empty text.
  if (FState.ActiveTab == TAnalyzeTab::Kanban)
    return html;
  TPropertiesArr table;
  if (FState.ActiveTab == TAnalyzeTab::Ratios && ReportRatiosTable(table)) {
    const TEvaluation evaluation = table.Evaluation();
    const QString evaluationText = TranslateText(EvaluationToText(evaluation));
    // Later sections do not replace the first non-empty evaluation; the caller's string must
    // therefore start empty.
    if (AFirstEvaluation.isEmpty())
      AFirstEvaluation = evaluationText;
    html += EvaluationBlock(AView.Name, QFileInfo(DocumentName()).fileName(), evaluationText,
                            evaluation);
    return html + table.ToHTML() + ReportBlockEnd();
  }
  return html + ReportTable();
}

// The tab's own parameter goes before the selected one. With neither, the table is left untouched
// and the result is false.
bool TFrameAnalyze::ReportRatiosTable(TPropertiesArr& ATable) {
  TParameter* parameter = FState.RatiosParam ? FState.RatiosParam : SelectedParam();
  if (!parameter)
    return false;
  FProject->Fin().GetRatiosTable(*parameter, ATable);
  return true;
}

QString TFrameAnalyze::ReportTable() {
  if (FState.ActiveTab == TAnalyzeTab::Ratios) {
    TPropertiesArr table;
    return ReportRatiosTable(table) ? table.ToHTML() + ReportBlockEnd() : QString();
  }
  // The scope object has to live until the grid's text is made, so it is a named local and not a
  // temporary.
  const THyperlinkFormulasScope plainIdentifiers(false);
  return GridTextToHtmlTable(ActiveGridToString({u';', false})) + ReportBlockEnd();
}
