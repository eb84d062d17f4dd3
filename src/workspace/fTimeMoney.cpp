/*
 * Lets the user pick the date column, the sum column, the currency symbol and the columns to
 * include, then applies them to the engine. ExecuteCommon creates a TTimeMoneyChoice for the run,
 * Fill shows it, the handlers write each change into it, and Confirm applies it. The selectors and
 * their "do not use" boxes mirror each other, so signals are blocked wherever one is set to match
 * the other.
 */
#include "fTimeMoney.h"

#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "ovConstants.h"
#include "ovSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int DefaultClustersNumber = 17;

QComboBox* Selector(const QString& AName) {
  auto* combo = new QComboBox;
  combo->setObjectName(AName);
  combo->setMinimumContentsLength(24);
  return combo;
}

QCheckBox* DoNotUseBox(const QString& AName) {
  auto* box = new QCheckBox(GlobalStrings.DoNotUse);
  box->setObjectName(AName);
  return box;
}

// The "do not use" entry comes first, so candidate 0 sits at index 1 and AIndex counts with that
// shift.
void FillSelector(QComboBox& ACombo, const std::vector<TParameter*>& ACandidates, int AIndex) {
  // Refilling the combo changes its current index. Unblocked, that would run the change handler,
  // which overwrites the choice and asks for a reload nobody caused.
  const QSignalBlocker blocker(ACombo);
  ACombo.clear();
  ACombo.addItem(GlobalStrings.DoNotUse);
  for (const TParameter* candidate : ACandidates)
    ACombo.addItem(candidate->Name());
  ACombo.setCurrentIndex(AIndex);
}

} // namespace

TfmTimeMoney::TfmTimeMoney(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("fmTimeMoney"));
  setWindowTitle(QStringLiteral("Options"));
  CreateComponents();
}

// Builds and connects the widgets once. Most handlers work through FChoice, which exists only
// while ExecuteCommon runs.
void TfmTimeMoney::CreateComponents() {
  TabControl1 = new QTabWidget;
  TabControl1->setObjectName(QStringLiteral("TabControl1"));

  auto* baseParams = new QWidget;
  baseParams->setObjectName(QStringLiteral("tbBaseParams"));
  auto* dateGroup = new QGroupBox(QStringLiteral("Date"));
  cbTime = Selector(QStringLiteral("cbTime"));
  chbTimeDoNotUse = DoNotUseBox(QStringLiteral("chbTimeDoNotUse"));
  auto* dateLayout = new QHBoxLayout(dateGroup);
  dateLayout->addWidget(cbTime, 1);
  dateLayout->addWidget(chbTimeDoNotUse);
  auto* sumGroup = new QGroupBox(QStringLiteral("Sum"));
  cbMoney = Selector(QStringLiteral("cbMoney"));
  chbMoneyDoNotUse = DoNotUseBox(QStringLiteral("chbMoneyDoNotUse"));
  edtType = new QLineEdit;
  edtType->setObjectName(QStringLiteral("edtType"));
  auto* sumLayout = new QFormLayout(sumGroup);
  auto* sumRow = new QHBoxLayout;
  sumRow->addWidget(cbMoney, 1);
  sumRow->addWidget(chbMoneyDoNotUse);
  sumLayout->addRow(sumRow);
  sumLayout->addRow(QStringLiteral("Sum symbol"), edtType);
  auto* baseLayout = new QVBoxLayout(baseParams);
  baseLayout->addWidget(dateGroup);
  baseLayout->addWidget(sumGroup);
  baseLayout->addStretch();

  auto* columns = new QWidget;
  columns->setObjectName(QStringLiteral("tbSelectParamsAndGroups"));
  lbParameters = new QListWidget;
  lbParameters->setObjectName(QStringLiteral("lbParameters"));
  auto* selectAll = new QPushButton(QStringLiteral("Select All"));
  auto* deselectAll = new QPushButton(QStringLiteral("Deselect All"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(selectAll);
  buttons->addWidget(deselectAll);
  buttons->addStretch();
  auto* columnsLayout = new QVBoxLayout(columns);
  columnsLayout->addWidget(lbParameters, 1);
  columnsLayout->addLayout(buttons);

  TabControl1->addTab(baseParams, QStringLiteral("Base parameters"));
  TabControl1->addTab(columns, QStringLiteral("Select columns and grouping"));

  auto* okCancel = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  okCancel->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOK"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TabControl1, 1);
  layout->addWidget(okCancel);
  resize(760, 520);

  connect(okCancel, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(okCancel, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(cbTime, &QComboBox::currentIndexChanged, this, &TfmTimeMoney::cbTimeChange);
  connect(cbMoney, &QComboBox::currentIndexChanged, this, &TfmTimeMoney::cbMoneyChange);
  connect(chbTimeDoNotUse, &QCheckBox::toggled, this,
          [this] { DoNotUseChange(cbTime, chbTimeDoNotUse, 1); });
  // Clearing the box picks the last candidate for the sum, but the first one for the date. The
  // count is read when the box is toggled, because each run refills the combo: three candidates
  // make four entries, so index 3 is chosen.
  connect(chbMoneyDoNotUse, &QCheckBox::toggled, this,
          [this] { DoNotUseChange(cbMoney, chbMoneyDoNotUse, cbMoney->count() - 1); });
  connect(lbParameters, &QListWidget::itemChanged, this, [this](QListWidgetItem* AItem) {
    // FillParameters sets check states itself, and each change raises this signal; the flag keeps
    // those from being taken for clicks.
    if (FIsFilling || !FChoice)
      return;
    FChoice->SetChecked(std::size_t(lbParameters->row(AItem)), AItem->checkState() == Qt::Checked);
    FillParameters();
  });
  connect(selectAll, &QPushButton::clicked, this, [this] {
    FChoice->CheckAll();
    FillParameters();
  });
  connect(deselectAll, &QPushButton::clicked, this, [this] {
    FChoice->UncheckAll();
    FillParameters();
  });
}

bool TfmTimeMoney::ExecuteCommon(TFinance& AKernel, bool ASilentMode,
                                 const std::shared_ptr<IDocument>& ADocument) {
  (void)ADocument;
  // Cleared on each run, so a selector changed in an earlier one does not ask for a reload now.
  FIsReloadRequired = false;
  // The dialog's general tabs come with the settings pages; without data there is nothing here.
  if (AKernel.InitialData().RowCount() < 2)
    return false;
  // Without settings the cluster count falls back to DefaultClustersNumber.
  const TSettings* settings = Settings();
  FFin = &AKernel;
  FChoice = std::make_unique<TTimeMoneyChoice>(
      AKernel, settings ? settings->ClustersNumber() : DefaultClustersNumber);
  Fill();
  TabControl1->setCurrentIndex(0);
  // Silent mode skips exec, so the choice is applied just as it was filled in.
  const bool confirmed = ASilentMode || exec() == QDialog::Accepted;
  // After a cancel Confirm is not called, and neither the currency symbol nor the choice reaches
  // the engine.
  const bool result = confirmed && Confirm();
  // The choice was made for this engine, and FFin is a plain pointer to the caller's object, so
  // neither is kept after the run.
  FChoice.reset();
  FFin = nullptr;
  return result;
}

void TfmTimeMoney::Fill() {
  FIsFilling = true;
  FillSelector(*cbTime, FChoice->TimeCandidates(), FChoice->TimeIndex());
  FillSelector(*cbMoney, FChoice->MoneyCandidates(), FChoice->MoneyIndex());
  {
    // Without the blockers, a box going from checked to unchecked would run DoNotUseChange, and
    // the combo would jump from the loaded column to the default one.
    const QSignalBlocker timeBlocker(chbTimeDoNotUse);
    const QSignalBlocker moneyBlocker(chbMoneyDoNotUse);
    chbTimeDoNotUse->setChecked(FChoice->TimeIndex() == TTimeMoneyChoice::DoNotUse);
    chbMoneyDoNotUse->setChecked(FChoice->MoneyIndex() == TTimeMoneyChoice::DoNotUse);
  }
  edtType->setText(FFin->CurrencyString());
  edtType->setEnabled(!chbMoneyDoNotUse->isChecked());
  FIsFilling = false;
  FillParameters();
}

void TfmTimeMoney::FillParameters() {
  FIsFilling = true;
  const std::vector<TTimeMoneyColumn>& columns = FChoice->Columns();
  if (lbParameters->count() != int(columns.size())) {
    lbParameters->clear();
    for (const TTimeMoneyColumn& column : columns) {
      auto* item = new QListWidgetItem(column.Parameter->Name(), lbParameters);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
  }
  // Row i stands for column i; the itemChanged handler counts on this when it passes the row to
  // SetChecked.
  for (int i = 0; i < lbParameters->count(); ++i)
    lbParameters->item(i)->setCheckState(columns[std::size_t(i)].Checked ? Qt::Checked
                                                                          : Qt::Unchecked);
  FIsFilling = false;
}

void TfmTimeMoney::cbTimeChange(int AIndex) {
  FChoice->SetTimeIndex(AIndex);
  // Keeps the user's pick. If the combo goes from "do not use" to index 3, the box is unchecked;
  // with its signal on, DoNotUseChange would then move the combo to index 1.
  const QSignalBlocker blocker(chbTimeDoNotUse);
  chbTimeDoNotUse->setChecked(AIndex == TTimeMoneyChoice::DoNotUse);
  FIsReloadRequired = true;
  FillParameters();
}

void TfmTimeMoney::cbMoneyChange(int AIndex) {
  FChoice->SetMoneyIndex(AIndex);
  const QSignalBlocker blocker(chbMoneyDoNotUse);
  chbMoneyDoNotUse->setChecked(AIndex == TTimeMoneyChoice::DoNotUse);
  // The symbol can be edited only while a sum column is in use.
  edtType->setEnabled(AIndex != TTimeMoneyChoice::DoNotUse);
  // Set by a change of the date or sum column, not by ticking columns in the list, and handed to
  // Apply at the end.
  FIsReloadRequired = true;
  FillParameters();
}

// Only moves the combo; its index signal then runs cbTimeChange or cbMoneyChange, which stores the
// choice and refreshes the list.
void TfmTimeMoney::DoNotUseChange(QComboBox* ACombo, QCheckBox* ABox, int AUseIndex) {
  if (ABox->isChecked())
    ACombo->setCurrentIndex(TTimeMoneyChoice::DoNotUse);
  else if (ACombo->count() > 1)
    ACombo->setCurrentIndex(AUseIndex);
  else {
    // The combo holds nothing but "do not use", so the box goes back to checked, with its signal
    // blocked so that this method does not run again.
    const QSignalBlocker blocker(ABox);
    ABox->setChecked(true);
  }
}

bool TfmTimeMoney::Confirm() {
  // The symbol goes to the engine and, when the engine has a project file, to that model's format
  // settings too, so the two agree.
  FFin->SetCurrencyString(edtType->text());
  if (const std::shared_ptr<TKDXKdxFile> kdxFile = FFin->KdxFile())
    kdxFile->Kernel()->FormatSettings()->CurrencyString = edtType->text();
  return FChoice->Apply(FIsReloadRequired);
}
