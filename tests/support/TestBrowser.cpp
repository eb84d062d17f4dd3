/*
 * Plays the user's browser with real HTTP requests. OpenUrl returns at once and leaves the work to
 * a thread running Visit, which stores its final page and wakes WaitForPages. FMutex guards the
 * lists and the icon status, but is not held during a request.
 */
#include "TestBrowser.h"

#include <httplib.h>

namespace {

// Needs an explicit port, as port() gives -1 without one.
std::string Origin(const QUrl& AUrl) {
  return QStringLiteral("%1://%2:%3")
      .arg(AUrl.scheme(), AUrl.host())
      .arg(AUrl.port())
      .toStdString();
}

std::string Target(const QUrl& AUrl) {
  return AUrl.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded)
      .toStdString();
}

} // namespace

// Joins without FMutex, which a visit still needs to finish.
TTestBrowser::~TTestBrowser() {
  for (std::thread& visit : FVisits)
    visit.join();
}

bool TTestBrowser::OpenUrl(const QUrl& AUrl) {
  const std::lock_guard lock(FMutex);
  FOpened.push_back(AUrl);
  FVisits.emplace_back([this, AUrl] { Visit(AUrl); });
  return true;
}

std::vector<QUrl> TTestBrowser::OpenedUrls() const {
  const std::lock_guard lock(FMutex);
  return FOpened;
}

std::vector<TTestBrowser::TPage> TTestBrowser::Pages() const {
  const std::lock_guard lock(FMutex);
  return FPages;
}

std::vector<TTestBrowser::TPage>
TTestBrowser::WaitForPages(size_t ACount, std::chrono::milliseconds ALimit) const {
  std::unique_lock lock(FMutex);
  // The condition also counts visits that ended before the wait began.
  FVisited.wait_for(lock, ALimit, [&] { return FPages.size() >= ACount; });
  return FPages;
}

int TTestBrowser::SiteIconStatus() const {
  const std::lock_guard lock(FMutex);
  return FSiteIconStatus;
}

void TTestBrowser::Visit(QUrl AUrl) {
  TPage page;
  httplib::Client service(Origin(AUrl));
  if (const auto reply = service.Get(Target(AUrl).c_str())) {
    page = {reply->status, QString::fromStdString(reply->body)};
    // Resolving against AUrl lets Location be relative.
    const QUrl next =
        AUrl.resolved(QUrl(QString::fromStdString(reply->get_header_value("Location"))));
    if (FFollowRedirect && reply->status / 100 == 3) {
      httplib::Client listener(Origin(next));
      if (FAskForSiteIcon) {
        const auto icon = listener.Get("/favicon.ico");
        const std::lock_guard lock(FMutex);
        FSiteIconStatus = icon ? icon->status : -1;
      }
      const auto landed = listener.Get(Target(next).c_str());
      // Status -1 means the redirect's target did not answer; a failed first request leaves 0.
      page = landed ? TPage{landed->status, QString::fromStdString(landed->body)} : TPage{-1, {}};
    }
  }
  {
    const std::lock_guard lock(FMutex);
    FPages.push_back(page);
  }
  FVisited.notify_all();
}
