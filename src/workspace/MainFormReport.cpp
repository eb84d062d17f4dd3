// The main window's HTML report: opened in the browser or mailed.

#include "MainForm.h"

#include "HtmlReport.h"
#include "MailSender.h"
#include "ReportFile.h"
#include "SystemThreadingAsynAwait.h"
#include "TabItemClose.h"
#include "frmAnalyze.h"
#include "ovClock.h"
#include "ovCommands.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"
#include "ovFunctions.h"
#include "ovSettings.h"
#include "ovTranslate.h"

#include <QApplication>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTabWidget>

namespace {

// Prefills the recipients prompt to show the expected form: addresses separated by semicolons.
const QString RecipientsSample = QStringLiteral("anna@example.com;boris@example.com");

// A progress dialog that appears when the work takes a while and whose Cancel ends it.
class TReportProgress {
public:
  // With ASteps 0 the range is 0 to 0, which Qt draws as a busy bar. The sending of a mail uses
  // this, as it has no steps to count.
  TReportProgress(QWidget* AParent, const QString& AText, int ASteps)
      : FDialog(AText, TranslateText(QStringLiteral("Cancel")), 0, ASteps, AParent) {
    FDialog.setWindowModality(Qt::WindowModal);
    FDialog.setMinimumDuration(500);
    // Left on, these two would reset and hide the dialog as soon as the value reached the maximum,
    // though work may still follow.
    FDialog.setAutoClose(false);
    FDialog.setAutoReset(false);
  }
  // The next step; raises EAbort once the user cancelled.
  void Step() {
    // The value stops at the maximum, so more calls than planned do no harm: with 4 steps a fifth
    // call stays at 4.
    FDialog.setValue(std::min(FDialog.value() + 1, FDialog.maximum()));
    // The click on Cancel is delivered here; the work runs in the same thread, so a long stretch
    // without Step does not notice it.
    QCoreApplication::processEvents();
    if (FDialog.wasCanceled())
      throw EAbort();
  }
  QProgressDialog& Dialog() { return FDialog; }

private:
  QProgressDialog FDialog;
};

} // namespace

// CurFrame raises without an active document, and the cast to a reference throws std::bad_cast for
// a frame of another kind. Both happen before FHeader changes.
QString TMainForm::BuildHtmlReport(const QString& AHeader, bool AOnlyCurrent) {
  auto& current = dynamic_cast<TFrameAnalyze&>(CurFrame());
  FHeader = AHeader.isEmpty() ? ReportHeaderFromDocumentName(current.DocumentName()) : AHeader;
  const TFrameAnalyze::TReportPeriods periods = current.ReportPeriods();
  // The periods in the heading are the current frame's, even when the report covers all the tabs.
  QString html = ReportStart(FHeader, {periods.CurrentStart, periods.CurrentEnd},
                             periods.Base ? std::optional<TReportPeriod>(TReportPeriod{
                                                periods.Base->first, periods.Base->second})
                                          : std::nullopt);
  std::vector<TFrameAnalyze*> frames;
  if (AOnlyCurrent) {
    frames.push_back(&current);
  } else {
    for (TTabItemClose* tab : DocumentTabs())
      if (auto* frame = dynamic_cast<TFrameAnalyze*>(FLinkTabs.value(tab)))
        frames.push_back(frame);
  }
  // The bar plans two steps per frame, so three tabs give 6. ReportSections steps through the
  // callback, and one more step follows each frame.
  TReportProgress progress(this, TranslateText(QStringLiteral("Building the report...")),
                           int(frames.size()) * 2);
  QString evaluation;
  const int activeTab = tbcAnalyze->currentIndex();
  // The guard also brings the user's tab back when a cancelled step leaves the loop with EAbort.
  const auto restoreTab = qScopeGuard([&] { tbcAnalyze->setCurrentIndex(activeTab); });
  for (TFrameAnalyze* frame : frames) {
    if (!AOnlyCurrent)
      tbcAnalyze->setCurrentWidget(FLinkTabs.key(frame));
    html += frame->ReportSections(AOnlyCurrent, evaluation, [&progress] { progress.Step(); });
    progress.Step();
  }
  // ReportStart has already used the header without the evaluation, so the addition shows only
  // where FHeader is read later, as in the mail's subject.
  if (!evaluation.isEmpty())
    FHeader += u' ' + evaluation;
  return html + ReportEnd();
}

// The empty header makes BuildHtmlReport take the document's name. Cancelling ends quietly; other
// exceptions go on to the caller.
void TMainForm::OpenReportInBrowser(bool AOnlyCurrent) {
  try {
    const QString fileName = WriteReportFile(BuildHtmlReport({}, AOnlyCurrent));
    ShellOpenFile(fileName);
  } catch (const EAbort&) {
  }
}

bool TMainForm::SendReportByMail(bool ASilent, const QString& ARecipients, const QString& AHeader) {
  if (!FCurFrame)
    return false;
  if (FSettings.Host().isEmpty() || FSettings.EMail().isEmpty()) {
    ShowWarning(QStringLiteral("Please set up e-mail SMTP: Settings>Email>Host, Port, Username, "
                               "Password. ") +
                GlobalStrings.SetUpEmail);
    return false;
  }
  QString recipients = ARecipients;
  if (recipients.isEmpty()) {
    recipients = RecipientsSample;
    if (!InputText(GlobalStrings.EnterEMails, GlobalStrings.EnterEMails, recipients))
      return false;
  }
  QCoreApplication::processEvents();
  if (recipients.trimmed().isEmpty())
    return false;
  try {
    // This must come before the message is put together, because it sets the FHeader that becomes
    // the subject.
    const QString html = BuildHtmlReport(AHeader, false);
    const TMailMessage message{.FromName = GlobalStrings.CorvexReports,
                               .From = FSettings.EMail(),
                               .To = ParseMailAddresses(recipients),
                               .Subject = FHeader,
                               .HtmlBody = html,
                               .Date = DateTimeToQDateTime(Clock().Now())};
    const TMailSettings settings{.Host = FSettings.Host(),
                                 .Port = FSettings.Port(),
                                 .EMail = FSettings.EMail(),
                                 .Password = FSettings.Password(),
                                 .PassThrough = FSettings.PassThrough(),
                                 .CaFile = FMailCaFile};
    // The dialog belongs to the try block, so it is gone before a success or error message
    // appears.
    TReportProgress progress(this, TranslateText(QStringLiteral("Sending the e-mail...")), 0);
    // One stop source joins two ways to cancel: the dialog's button and the stop token of the
    // awaited call. SendMail watches only this one.
    std::stop_source cancel;
    QObject::connect(&progress.Dialog(), &QProgressDialog::canceled,
                     [&cancel] { cancel.request_stop(); });
    // The lambda refers to local variables of this method, so the call has to be waited for before
    // they go out of scope.
    CreateAwaitable([&](std::stop_token AStop) {
      const std::stop_callback stopWithWait(AStop, [&cancel] { cancel.request_stop(); });
      SendMail(settings, message, cancel.get_token());
    })->Wait();
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    ShowError(GlobalStrings.EMailsError + u'\n' + ExceptionMessage(e));
    return false;
  }
  if (!ASilent)
    ShowWarning(GlobalStrings.EMailsSuccess);
  return true;
}

// A missing argument reads as an empty string: without recipients the user is asked, and without a
// header the document's name is used. The flag is set before close(), because Qt delivers the
// close event within that call.
void TMainForm::ExportToEMailCommand() {
  const QStringList& arguments = CommandLine();
  FCommandSucceeded = SendReportByMail(true, arguments.value(2), arguments.value(3));
  FIsCommandLoadAndClose = true;
  close();
}
