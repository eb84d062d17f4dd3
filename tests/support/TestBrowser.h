#pragma once

#include "Desktop.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A desktop whose browser, given an address to open, requests it on a thread of its own and
// follows a redirect once, as a user's browser takes an authorisation page to the program's
// loopback listener. It keeps every address it was given and the last page of each visit.
class TTestBrowser final : public IDesktop {
public:
  struct TPage {
    int Status = 0;
    QString Body;
  };

  ~TTestBrowser() override;

  bool OpenUrl(const QUrl& AUrl) override;
  void ShowMessage(TMessageKind, const QString&) override {}
  bool InputText(const QString&, const QString&, QString&) override { return false; }
  bool SetClipboard(const QVariant&) override { return false; }

  // Without following, the browser shows the page and the user never signs in.
  void SetFollowRedirect(bool AValue) { FFollowRedirect = AValue; }
  // Asks the redirect's host for "/favicon.ico" before following, as browsers do.
  void SetAskForSiteIcon(bool AValue) { FAskForSiteIcon = AValue; }

  std::vector<QUrl> OpenedUrls() const;
  // The last page of every visit that has ended, in the order they ended.
  std::vector<TPage> Pages() const;
  // The pages once ACount visits have ended, or after the limit those that have.
  std::vector<TPage> WaitForPages(size_t ACount, std::chrono::milliseconds ALimit) const;
  // What the site icon request got, or 0 before it was asked.
  int SiteIconStatus() const;

private:
  void Visit(QUrl AUrl);

  bool FFollowRedirect = true;
  bool FAskForSiteIcon = false;
  mutable std::mutex FMutex;
  mutable std::condition_variable FVisited;
  std::vector<QUrl> FOpened;
  std::vector<TPage> FPages;
  int FSiteIconStatus = 0;
  std::vector<std::thread> FVisits;
};
