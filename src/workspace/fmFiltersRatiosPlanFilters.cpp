// The Filters tab of the editor: the filter list, its buttons and the scoring boxes.

#include "fmFiltersRatiosPlan.h"

#include "Desktop.h"
#include "EditorDelegate.h"
#include "EditorFilters.h"
#include "EditorNumbers.h"
#include "EditorRenames.h"
#include "EditorWidgets.h"
#include "ovConstants.h"
#include "ovTranslate.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Makes a box whose key presses go through AFilter first; the callers pass the dialog, whose
// eventFilter rejects characters that do not belong in a number. The box has no parent until a
// layout takes it in.
QLineEdit* NumberBox(QObject* AFilter, const QString& AName) {
  auto* box = new QLineEdit;
  box->setObjectName(AName);
  box->setMaximumWidth(90);
  box->installEventFilter(AFilter);
  return box;
}

// Returns nullopt when the user cancels, which keeps that apart from an empty name. The callers
// hand the optional on unchecked, so the editing functions decide about both cases.
std::optional<QString> AskFilterName(const QString& AOffered) {
  QString answer = AOffered;
  if (!Desktop()->InputText(GlobalStrings.NameOfFilter, GlobalStrings.NameOfFilter, answer))
    return std::nullopt;
  return answer;
}

} // namespace

QWidget* TfmFiltersRatiosPlan::CreateFiltersTab() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tiFilters"));

  auto* left = new QWidget;
  edFilterSearch = new QLineEdit;
  edFilterSearch->setObjectName(QStringLiteral("edFilterSearch"));
  edFilterSearch->setPlaceholderText(TranslateText(QStringLiteral("Search...")));
  edFilterSearch->setClearButtonEnabled(true);
  // Hiding items keeps their row numbers, and a row number in this list is used as the filter's
  // index in the session.
  connect(edFilterSearch, &QLineEdit::textChanged, this, [this](const QString& AText) {
    for (int i = 0; i < lbFilters->count(); ++i)
      lbFilters->item(i)->setHidden(!lbFilters->item(i)->text().contains(AText, Qt::CaseInsensitive));
  });
  lbFilters = new QListWidget;
  lbFilters->setObjectName(QStringLiteral("lbFilters"));
  auto* painter = new TEditorDelegate(lbFilters);
  // The colours are worked out at paint time from the filter, the rating type and the base
  // probability. An edit to any of these therefore needs just an update() of the viewport, not a
  // refill. The callback answers false when it painted nothing.
  painter->SetPaint([this](QPainter* APainter, const QStyleOptionViewItem& AOption,
                           const QModelIndex& AIndex) {
    const int index = AIndex.row();
    // The list keeps its items after done() has dropped the session, and a repaint can still
    // arrive then.
    if (!FSession || index >= FSession->Filters().Count())
      return false;
    const std::optional<TFilterItemLook> look =
        FilterItemLook(*FSession->Filters().Elements(index), FSession->RatingType(),
                       FSession->ScoringBaseProbability, bool(AOption.state & QStyle::State_Selected));
    if (!look)
      return false;
    PaintCell(*APainter, AOption.rect, AIndex.data().toString(),
              {QColor::fromRgba(look->Background), QColor::fromRgba(look->Text)});
    return true;
  });
  lbFilters->setItemDelegate(painter);
  lbFilters->setMouseTracking(true);
  // Mouse events of an item view go to its viewport, so the filter is installed there. Mouse
  // tracking makes moves arrive without a pressed button, which eventFilter needs to hide the
  // segments panel.
  lbFilters->viewport()->installEventFilter(this);
  connect(lbFilters, &QListWidget::currentRowChanged, this, &TfmFiltersRatiosPlan::lbFiltersChange);
  // A filter dragged to another place moves there in the model; the first one stays first.
  lbFilters->setDragDropMode(QAbstractItemView::InternalMove);
  connect(lbFilters->model(), &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int AFrom, int, const QModelIndex&, int ABefore) {
            // ABefore is counted before the dragged row is taken out. Dragging row 1 to before row
            // 4 gives 4 - 1 = 3, while dragging row 4 to before row 1 gives 1 unchanged.
            const int to = ABefore > AFrom ? ABefore - 1 : ABefore;
            const bool moved = FSession && MoveFilter(*FSession, AFrom, to);
            // The list is still busy with its own move here, so clearing it has to wait for the
            // event loop. The session may be gone by then and is tested again. The refill also
            // runs when the move was refused, to put the rows back in the session's order.
            QTimer::singleShot(0, this, [this, moved, to] {
              if (!FSession)
                return;
              FillFilterList();
              if (moved)
                FFilterIndex = to;
              SelectFilterItem(FFilterIndex);
              FillFromFilter(FFilterIndex, false);
            });
          });
  // Flips between the two grid modes. Checking one radio button unchecks the other, and the
  // toggled handler refills the grid.
  connect(lbFilters, &QListWidget::itemDoubleClicked, this, [this] {
    (rbAllParameters->isChecked() ? rbUsedInFilter : rbAllParameters)->setChecked(true);
  });

  QPushButton* del = EditorButton(QStringLiteral("bDeleteFilter"), QStringLiteral("Delete"));
  QPushButton* add = EditorButton(QStringLiteral("bAddFilter"), QStringLiteral("Add"));
  QPushButton* clear = EditorButton(QStringLiteral("bClearFilter"), QStringLiteral("Clear"));
  QPushButton* rename = EditorButton(QStringLiteral("bRenameFilter"), QStringLiteral("Rename"));
  QPushButton* copy = EditorButton(QStringLiteral("bCopyFilter"), QStringLiteral("Copy"));
  QPushButton* up = EditorButton(QStringLiteral("bFilterUp"), QStringLiteral("▲"));
  QPushButton* down = EditorButton(QStringLiteral("bFilterDown"), QStringLiteral("▼"));
  connect(add, &QPushButton::clicked, this, [this] { AddOrCopyFilter(false); });
  connect(copy, &QPushButton::clicked, this, [this] { AddOrCopyFilter(true); });
  connect(rename, &QPushButton::clicked, this, &TfmFiltersRatiosPlan::RenameFilterClick);
  connect(del, &QPushButton::clicked, this, &TfmFiltersRatiosPlan::DeleteFilterClick);
  connect(up, &QPushButton::clicked, this, [this] { MoveFilterClick(true); });
  connect(down, &QPushButton::clicked, this, [this] { MoveFilterClick(false); });
  connect(clear, &QPushButton::clicked, this, [this] {
    if (!FSession || FFilterIndex < 0)
      return;
    ClearFilter(*FSession, FFilterIndex);
    // The scoring boxes are refilled as well, since they show values of the cleared filter.
    FillFromFilter(FFilterIndex, true);
  });
  auto* buttons = new QGridLayout;
  buttons->addWidget(add, 0, 0);
  buttons->addWidget(copy, 0, 1);
  buttons->addWidget(rename, 0, 2);
  buttons->addWidget(del, 1, 0);
  buttons->addWidget(clear, 1, 1);
  auto* moves = new QHBoxLayout;
  moves->addWidget(up);
  moves->addWidget(down);
  buttons->addLayout(moves, 1, 2);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(edFilterSearch);
  leftLayout->addWidget(lbFilters, 1);
  leftLayout->addLayout(buttons);

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(CreateSettingsStrip());
  rightLayout->addWidget(CreateConditionsGrid(), 1);

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(left);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({260, 900});
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(splitter);
  // The result is not placed in a layout, because the panel is already a child of the dialog and
  // floats above the page.
  CreateSegmentsPanel();
  return page;
}

QWidget* TfmFiltersRatiosPlan::CreateSettingsStrip() {
  Panel7 = new QWidget;
  Panel7->setObjectName(QStringLiteral("Panel7"));
  lbInheritsFrom = new QLabel(GlobalStrings.InheritFromFilter);
  cbInheritsFrom = new QComboBox;
  cbInheritsFrom->setObjectName(QStringLiteral("cbInheritsFrom"));
  cbInheritsFrom->setMinimumContentsLength(16);
  // activated comes from a choice by the user and not from setCurrentIndex, so filling the box
  // does not write to the filter. The entry number refers to the list that InheritEntries gave for
  // this filter.
  connect(cbInheritsFrom, &QComboBox::activated, this, [this](int AEntry) {
    if (FSession)
      ChooseInheritsFilter(*FSession, FFilterIndex, AEntry);
  });

  gbScoring = new QGroupBox(TranslateText(QStringLiteral("Filter scoring")));
  gbScoring->setObjectName(QStringLiteral("gbScoring"));
  edProbability = NumberBox(this, QStringLiteral("edProbability"));
  edPriority = NumberBox(this, QStringLiteral("edPriority"));
  edSum = NumberBox(this, QStringLiteral("edSum"));
  edSumPriority = NumberBox(this, QStringLiteral("edSumPriority"));
  cbAim = new QComboBox;
  cbAim->setObjectName(QStringLiteral("cbAim"));
  // The entry number is cast to TAim in the handler below and back in FillFromFilter, so the order
  // here has to follow that enum.
  for (const char* aim : {"None", "Aim", "Anti-aim"})
    cbAim->addItem(TranslateText(QString::fromLatin1(aim)));
  auto* scoring = new QGridLayout(gbScoring);
  // Each label and box pair takes two grid columns, which is why the calls below use columns 0, 2
  // and 4.
  const auto place = [](QGridLayout* AGrid, int ARow, int AColumn, const char* ALabel,
                        QWidget* ABox) {
    AGrid->addWidget(new QLabel(TranslateText(QString::fromLatin1(ALabel))), ARow, AColumn);
    AGrid->addWidget(ABox, ARow, AColumn + 1);
  };
  place(scoring, 0, 0, "Probability %", edProbability);
  place(scoring, 0, 2, "Priority %", edPriority);
  place(scoring, 1, 0, "Sum", edSum);
  place(scoring, 1, 2, "Sum priority", edSumPriority);
  place(scoring, 0, 4, "Aim", cbAim);
  // textEdited is not sent for setText, so FillFromFilter can fill these boxes without a blocker
  // and without writing the values back.
  for (QLineEdit* box : {edProbability, edPriority, edSum, edSumPriority})
    connect(box, &QLineEdit::textEdited, this, [this, box] { ScoringBoxEdited(box); });
  connect(cbAim, &QComboBox::activated, this, [this](int AEntry) {
    TKDXFilter* filter = CurrentFilter();
    if (!filter)
      return;
    SetAim(*filter, TAim(AEntry));
    // Setting the aim can change the probability, so that box is read again from the filter; the
    // repaint then brings the list's colours up to date.
    edProbability->setText(ScoringBoxes(*filter, FSession->Format()).Probability);
    lbFilters->viewport()->update();
  });

  gbBaseScoring = new QGroupBox(TranslateText(QStringLiteral("Base scoring")));
  gbBaseScoring->setObjectName(QStringLiteral("gbBaseScoring"));
  edBaseProbability = NumberBox(this, QStringLiteral("edBaseProbability"));
  edBaseSum = NumberBox(this, QStringLiteral("edBaseSum"));
  auto* base = new QGridLayout(gbBaseScoring);
  place(base, 0, 0, "Probability %", edBaseProbability);
  place(base, 1, 0, "Sum", edBaseSum);
  // The base probability enters the look of each filter in the list, so a change repaints all of
  // them. The base sum below does not and needs no repaint.
  connect(edBaseProbability, &QLineEdit::textEdited, this, [this](const QString& AText) {
    if (FSession && SetBaseScoringBox(*FSession, TBaseScoringBox::Probability, AText))
      lbFilters->viewport()->update();
  });
  connect(edBaseSum, &QLineEdit::textEdited, this, [this](const QString& AText) {
    if (FSession)
      SetBaseScoringBox(*FSession, TBaseScoringBox::Sum, AText);
  });

  gbRating = new QGroupBox(TranslateText(QStringLiteral("Rating")));
  gbRating->setObjectName(QStringLiteral("gbRating"));
  edPoints = NumberBox(this, QStringLiteral("edPoints"));
  auto* rating = new QGridLayout(gbRating);
  place(rating, 0, 0, "Points", edPoints);
  // In this mode the item's text depends on the points, so the one row is rewritten. A non-null
  // CurrentFilter means that FFilterIndex is a valid row.
  connect(edPoints, &QLineEdit::textEdited, this, [this](const QString& AText) {
    TKDXFilter* filter = CurrentFilter();
    if (filter && SetPoints(*filter, AText))
      lbFilters->item(FFilterIndex)->setText(FilterItemText(*filter, FSession->RatingType()));
  });

  auto* inherit = new QHBoxLayout;
  inherit->addWidget(lbInheritsFrom);
  inherit->addWidget(cbInheritsFrom);
  inherit->addStretch();
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(gbScoring);
  boxes->addWidget(gbRating);
  boxes->addWidget(gbBaseScoring);
  boxes->addStretch();
  auto* layout = new QVBoxLayout(Panel7);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(inherit);
  layout->addLayout(boxes);
  return Panel7;
}

// Shows the groups that fit the project's rating type: filter and base scoring for SCORING, the
// points for QUALITY, and neither otherwise. Needs an open session and runs once for each. The
// base boxes are filled here and not in FillFromFilter, because their values belong to the session
// and not to one filter.
void TfmFiltersRatiosPlan::ApplyRatingLayout() {
  const TRatingType rating = FSession->RatingType();
  lbInheritsFrom->setText(rating == TRatingType::QUALITY ? TranslateText(QStringLiteral("IF"))
                                                         : GlobalStrings.InheritFromFilter);
  gbScoring->setVisible(rating == TRatingType::SCORING);
  gbBaseScoring->setVisible(rating == TRatingType::SCORING);
  gbRating->setVisible(rating == TRatingType::QUALITY);
  if (rating == TRatingType::SCORING) {
    edBaseProbability->setText(NumberCellText(FSession->ScoringBaseProbability, FSession->Format()));
    edBaseSum->setText(NumberCellText(FSession->ScoringBaseSum, FSession->Format()));
  }
}

// The shown filter, or null without a session or with an index out of range, such as the initial
// -1. The session owns it, so do not keep the pointer once the filter may have been deleted or the
// session closed.
TKDXFilter* TfmFiltersRatiosPlan::CurrentFilter() const {
  if (!FSession || FFilterIndex < 0 || FFilterIndex >= FSession->Filters().Count())
    return nullptr;
  return FSession->Filters().Elements(FFilterIndex).get();
}

// Signals are blocked because clear() changes the current row, and lbFiltersChange would act on a
// half-built list. No row is selected reliably afterwards, so callers follow up with
// SelectFilterItem.
void TfmFiltersRatiosPlan::FillFilterList() {
  const QSignalBlocker blocker(lbFilters);
  lbFilters->clear();
  for (const TKDXFilter& filter : FSession->Filters().All())
    lbFilters->addItem(FilterItemText(filter, FSession->RatingType()));
}

// Selects without running lbFiltersChange; the caller has to call FillFromFilter itself if the
// grid and boxes are to follow.
void TfmFiltersRatiosPlan::SelectFilterItem(int AIndex) {
  const QSignalBlocker blocker(lbFilters);
  lbFilters->setCurrentRow(AIndex);
}

// Runs when the user picks another filter. The row is -1 when nothing is current, and the shown
// filter then stays.
void TfmFiltersRatiosPlan::lbFiltersChange() {
  const int index = lbFilters->currentRow();
  if (!FSession || index < 0)
    return;
  FillFromFilter(index, true);
}

// Makes AIndex the shown filter and refreshes what depends on it. FFilterIndex is set first,
// because CurrentFilter and FillConditions read it. An index without a filter empties the grid and
// the inherit box. With AScoringBoxes false the scoring boxes keep their contents, which suits a
// filter that has merely moved or been renamed.
void TfmFiltersRatiosPlan::FillFromFilter(int AIndex, bool AScoringBoxes) {
  HideSegmentsPanel();
  FFilterIndex = AIndex;
  TKDXFilter* filter = CurrentFilter();
  // Done before the rows are built, so the grid is filled from the filter as it is after this
  // call.
  if (filter)
    filter->DeleteEmptyParameters();
  {
    const QSignalBlocker blocker(cbInheritsFrom);
    cbInheritsFrom->clear();
    if (filter) {
      cbInheritsFrom->addItems(InheritEntries(*FSession, AIndex));
      // findText gives -1 for a name that is not in the list, and the maximum turns that into
      // entry 0; a match at 2 stays 2.
      cbInheritsFrom->setCurrentIndex(std::max(0, cbInheritsFrom->findText(filter->InheritsFilter)));
    }
  }
  FillConditions();
  // The grid rows were just rebuilt, so the remembered row has to be selected again.
  SetParameterIndex(FParameterIndex);
  // Without a rating none of the scoring groups is visible, so there is nothing to fill.
  if (!filter || !AScoringBoxes || FSession->RatingType() == TRatingType::None)
    return;
  const TScoringBoxes boxes = ScoringBoxes(*filter, FSession->Format());
  edProbability->setText(boxes.Probability);
  edPriority->setText(boxes.Priority);
  edSum->setText(boxes.Sum);
  edSumPriority->setText(boxes.SumPriority);
  cbAim->setCurrentIndex(int(boxes.Aim));
  edPoints->setText(boxes.Points);
}

// Copying needs a shown filter, adding just a session. A negative index means that no filter was
// made, and the tab is left as it was. Otherwise the list is rebuilt first, so that the new index
// has a row to select.
void TfmFiltersRatiosPlan::AddOrCopyFilter(bool ACopy) {
  if (!FSession || (ACopy && !CurrentFilter()))
    return;
  const QString offered =
      ACopy ? CopyFilterName(*FSession, FFilterIndex) : NewFilterName(*FSession);
  const std::optional<QString> answer = AskFilterName(offered);
  const int index = ACopy ? CopyFilter(*FSession, FFilterIndex, answer)
                          : AddFilter(*FSession, answer);
  if (index < 0)
    return;
  FillFilterList();
  FillFromFilter(index, true);
  SelectFilterItem(index);
}

void TfmFiltersRatiosPlan::RenameFilterClick() {
  const TKDXFilter* filter = CurrentFilter();
  if (!filter)
    return;
  // AskFilterName runs first and passes a cancel on as nullopt; a false result leaves everything
  // as it is.
  if (!RenameFilter(*FSession, FFilterIndex, AskFilterName(filter->Name)))
    return;
  FillFilterList();
  SelectFilterItem(FFilterIndex);
  FillFromFilter(FFilterIndex, false);
  // The ratios and views are filled again as well, so texts there that depend on filter names are
  // current.
  FillRatiosGrid();
  FillViews();
}

void TfmFiltersRatiosPlan::DeleteFilterClick() {
  if (!FSession)
    return;
  const int index = lbFilters->currentRow();
  // A filter that is still referenced brings a warning, while one that may not be deleted is
  // passed over silently. Only Deleted goes on to the refills.
  switch (DeleteFilter(*FSession, index)) {
  case TFilterDelete::Referenced:
    Desktop()->ShowMessage(TMessageKind::mkWarning, GlobalStrings.CantDelFilter);
    return;
  case TFilterDelete::NotAllowed:
    return;
  case TFilterDelete::Deleted:
    break;
  }
  FillFilterList();
  // The filter above the deleted one is shown next: after deleting row 4 it is row 3. Its scoring
  // values differ, so the boxes are refilled.
  FillFromFilter(index - 1, true);
  SelectFilterItem(index - 1);
  FillRatiosGrid();
}

void TfmFiltersRatiosPlan::MoveFilterClick(bool AUp) {
  if (!FSession)
    return;
  const int index = lbFilters->currentRow();
  if (!(AUp ? MoveFilterUp(*FSession, index) : MoveFilterDown(*FSession, index)))
    return;
  FillFilterList();
  // The same filter stays shown under its new number: row 2 moved up becomes 1, moved down 3. The
  // scoring boxes already hold its values, hence the false below.
  const int moved = AUp ? index - 1 : index + 1;
  FFilterIndex = moved;
  SelectFilterItem(moved);
  FillFromFilter(moved, false);
}

void TfmFiltersRatiosPlan::ScoringBoxEdited(QLineEdit* ABox) {
  TKDXFilter* filter = CurrentFilter();
  if (!filter)
    return;
  // The boxes are told apart by their addresses, and whatever is not one of the first three counts
  // as the sum priority. A further box needs its own case here before it is connected.
  const TScoringBox box = ABox == edProbability ? TScoringBox::Probability
                          : ABox == edPriority  ? TScoringBox::Priority
                          : ABox == edSum       ? TScoringBox::Sum
                                                : TScoringBox::SumPriority;
  // The box is not written back while the user types, so the text and cursor stay put; a reported
  // change just repaints the list's colours.
  if (SetScoringBox(*filter, box, ABox->text(), FSession->Format()))
    lbFilters->viewport()->update();
}
