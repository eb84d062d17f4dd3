#pragma once

#include "EditorConditions.h"
#include "EditorRatios.h"
#include "EditorSession.h"

#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class TFinance;
class TfrmEditAsText;
class TfrmIF;
class TKDXPlanParam;

enum class TEditorPage { Filters, Ratios, Plans, Views };

// "Filters, ratios": the modal editor of a project's filters with their conditions and scoring,
// its custom ratios, the plans of a column and the views. It edits a copy of these (an editing
// session); "OK" commits the copy into the project model in one step, "Cancel" and the close
// box drop it. Every control calls one operation of the editing model and shows its result.
class TfmFiltersRatiosPlan final : public QDialog {
  Q_OBJECT

public:
  explicit TfmFiltersRatiosPlan(QWidget* AParent = nullptr);
  ~TfmFiltersRatiosPlan() override;

  // Starts a session over the project model AFile of the engine AFin and fills every tab.
  void FillFromKDX(TKDXKdxFile& AFile, TFinance& AFin);
  // Selects the conditions row of a column; a row outside the grid selects nothing.
  void SetParameterIndex(int AIndex);
  void ShowPage(TEditorPage APage);
  // Shows the window modally; AColorIFsOpen (an element of the project model) has its IF table
  // opened first. The elements "OK" replaced in the project model; none after "Cancel".
  std::optional<TEditorReplaced> Execute(const TKDXRatio* AColorIFsOpen = nullptr);
  // What the last "OK" replaced, once; none after "Cancel".
  std::optional<TEditorReplaced> TakeReplaced();

  // The session being edited; none when the window is closed.
  TEditorSession* Session() const { return FSession.get(); }
  int ShownFilter() const { return FFilterIndex; }

  TfrmIF& IFWindow();
  TfrmEditAsText& TextWindow();

protected:
  void done(int AResult) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  void CreateComponents();
  QWidget* CreateFiltersTab();
  QWidget* CreateSettingsStrip();
  QWidget* CreateConditionsGrid();
  QWidget* CreateSegmentsPanel();
  QWidget* CreateRatiosTab();
  QWidget* CreatePlansTab();
  QWidget* CreateViewsTab();
  void OkClick();
  void OpenColorIFs();

  // Filters tab.
  void FillFilterList();
  void FillFromFilter(int AIndex, bool AScoringBoxes);
  void SelectFilterItem(int AIndex);
  void lbFiltersChange();
  void AddOrCopyFilter(bool ACopy);
  void RenameFilterClick();
  void DeleteFilterClick();
  void MoveFilterClick(bool AUp);
  void ScoringBoxEdited(QLineEdit* ABox);
  void ApplyRatingLayout();
  TKDXFilter* CurrentFilter() const;

  // Conditions grid and segments panel.
  void FillConditions();
  void FillConditionRow(int ARow, const TConditionRow& ACells);
  void ConditionItemChanged(QTableWidgetItem* AItem);
  QStringList ConditionEntries(const QModelIndex& AIndex) const;
  void ConditionChosen(const QModelIndex& AIndex, int AEntry);
  void ConditionCellClicked(int ARow, int AColumn);
  TKDXParameter* ConditionAt(int ARow);
  void ToggleSegmentsPanel(int ARow, int AColumn);
  void FillSegmentsPanel();
  void ApplySegmentsPanel();
  void EditSegmentsAsText();
  void HideSegmentsPanel();

  // Ratios tab.
  void FillRatiosGrid();
  void FillRatioRow(int ARow);
  void RatioItemChanged(QTableWidgetItem* AItem);
  QStringList RatioEntries(const QModelIndex& AIndex);
  void RatioChosen(const QModelIndex& AIndex, int AEntry, const QString& AText);
  void RatioCellClicked(int ARow, int AColumn);
  void OpenIFTable(int ARow);
  void SelectRatioRow(int ARow, int AColumn);
  TRatioChoices Choices();

  // Plans and views tabs.
  void FillPlanColumns();
  void ChoosePlanColumnClick(int AIndex);
  void FillPlan();
  void PlanItemChanged(QTableWidgetItem* AItem);
  void PlanHeaderClicked(int AColumn);
  void FillViews();
  void ViewItemChanged(QTableWidgetItem* AItem);
  QStringList ViewEntries(const QModelIndex& AIndex) const;
  void ViewChosen(const QModelIndex& AIndex, int AEntry);
  void SelectViewRow(int ARow, int AColumn);

  std::unique_ptr<TEditorSession> FSession;
  std::optional<TEditorReplaced> FReplaced;
  TKDXKdxFile* FKDXFile = nullptr;
  TFinance* FFin = nullptr;
  std::vector<TEditorColumn> FColumns;
  std::vector<TConditionRow> FConditionRows;
  QStringList FEngineRatios;
  QStringList FPlanFigures;
  int FFilterIndex = -1;
  int FParameterIndex = 0;
  int FSegmentsRow = -1;
  TKDXPlanParam* FPlanParam = nullptr;
  const TKDXRatio* FColorIFsOpen = nullptr;
  TfrmIF* FIFWindow = nullptr;
  TfrmEditAsText* FTextWindow = nullptr;

  QTabWidget* TabControl;
  QWidget* tiFilters;
  QWidget* tiRatios;
  QWidget* tiPlans;
  QWidget* tbReports;
  QPushButton* bOK;
  QPushButton* bCancel;
  QPushButton* bHelp;

  QListWidget* lbFilters;
  QLineEdit* edFilterSearch;
  QWidget* Panel7;
  QLabel* lbInheritsFrom;
  QComboBox* cbInheritsFrom;
  QGroupBox* gbScoring;
  QLineEdit* edProbability;
  QLineEdit* edPriority;
  QLineEdit* edSum;
  QLineEdit* edSumPriority;
  QComboBox* cbAim;
  QGroupBox* gbBaseScoring;
  QLineEdit* edBaseProbability;
  QLineEdit* edBaseSum;
  QGroupBox* gbRating;
  QLineEdit* edPoints;
  QTableWidget* sgFilterParameters;
  QRadioButton* rbAllParameters;
  QRadioButton* rbUsedInFilter;
  QFrame* pnlSegments;
  QLineEdit* edSegmentsSearch;
  QListWidget* lbSegments;

  QTableWidget* sgRatios;
  QComboBox* cbPlanParamter;
  QTableWidget* sgPlans;
  QTableWidget* sgViews;
};

// The editor of the run, made once and parented to AMainWindow.
TfmFiltersRatiosPlan& FiltersRatiosPlanEditor(QWidget* AMainWindow);
