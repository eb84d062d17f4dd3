/*
 * Runs an HTTP server on its own thread and passes a code and an outcome between that thread and
 * the owner's under one mutex and one condition variable. The request handler stores the code,
 * which wakes WaitForCode; Finish stores the outcome, which wakes the handler so that it can pick
 * its page. The order is Listen, WaitForCode, Finish, Stop. Both values are set once and not
 * reset, so one listener serves one authorisation.
 */
#include "OAuthRedirectListener.h"

#include "ovException.h"

#include <httplib.h>
#include <sys/socket.h>

TOAuthRedirectListener::TOAuthRedirectListener(QString AExpectedState, TPages APages)
    : FExpectedState(AExpectedState.toStdString()), FPages(std::move(APages)),
      FServer(std::make_unique<httplib::Server>()) {
  // One request per connection, and no connection left idle for long: stopping waits for them.
  FServer->set_keep_alive_max_count(1);
  FServer->set_read_timeout(2, 0);
  // The library's default shares the port (SO_REUSEPORT) with any later listener of the same
  // user, which would then get some of the redirects: the port is this listener's alone.
  FServer->set_socket_options([](socket_t ASocket) {
    const int yes = 1;
    setsockopt(ASocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  FServer->Get("/.*", [this](const httplib::Request& ARequest, httplib::Response& AResponse) {
    AResponse.set_header("Cache-Control", "no-store");
    AResponse.set_header("Referrer-Policy", "no-referrer");
    if (ARequest.path != "/") {
      AResponse.status = 404;
      return;
    }
    // A refused request gets the error page at once; only the accepted one goes on to wait for the
    // outcome.
    const bool exchanged =
        Accept(ARequest.get_param_value("code"), ARequest.get_param_value("state")) &&
        AwaitOutcome();
    AResponse.set_content(Page(exchanged ? FPages.Success : FPages.Error).toStdString(),
                          "text/html; charset=utf-8");
  });
}

TOAuthRedirectListener::~TOAuthRedirectListener() {
  Stop();
}

uint16_t TOAuthRedirectListener::Listen(uint16_t APort) {
  const std::string host = "127.0.0.1";
  // Binding happens on the caller's thread, so a taken port raises here and the chosen port is
  // known before the server thread starts.
  const int port = APort == 0 ? FServer->bind_to_any_port(host)
                              : (FServer->bind_to_port(host, APort) ? APort : -1);
  if (port <= 0)
    throw Exception(QStringLiteral("The authorization listener cannot listen on %1:%2")
                        .arg(QString::fromStdString(host))
                        .arg(APort));
  FThread = std::thread([this] {
    FServer->listen_after_bind();
    FListenEnded = true;
  });
  // A stop before the server runs would be lost, and the thread would never end.
  while (!FServer->is_running() && !FListenEnded)
    std::this_thread::yield();
  return static_cast<uint16_t>(port);
}

std::optional<QString> TOAuthRedirectListener::WaitForCode(std::chrono::milliseconds ATimeout) {
  std::unique_lock lock(FMutex);
  // The predicate is tested before waiting, so a code that came earlier is returned at once.
  FChanged.wait_for(lock, ATimeout, [this] { return FCode.has_value(); });
  return FCode;
}

void TOAuthRedirectListener::Finish(bool AExchanged) {
  {
    const std::lock_guard lock(FMutex);
    // The first outcome stands: the Finish(false) in Stop does not undo an earlier Finish(true).
    if (!FOutcome)
      FOutcome = AExchanged;
  }
  FChanged.notify_all();
}

void TOAuthRedirectListener::Stop() {
  // The outcome comes before the stop, else a handler in AwaitOutcome could hold up the join for
  // its full 60 seconds.
  Finish(false);
  FServer->stop();
  if (FThread.joinable())
    FThread.join();
}

QString TOAuthRedirectListener::Page(const QString& AHeading) const {
  return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                        "</head><body><h4>%2</h4></body></html>")
      .arg(FPages.Title.toHtmlEscaped(), AHeading.toHtmlEscaped());
}

bool TOAuthRedirectListener::Accept(const std::string& ACode, const std::string& AState) {
  {
    const std::lock_guard lock(FMutex);
    if (ACode.empty() || FCode || FOutcome || AState != FExpectedState)
      return false;
    FCode = QString::fromStdString(ACode);
  }
  FChanged.notify_all();
  return true;
}

bool TOAuthRedirectListener::AwaitOutcome() {
  std::unique_lock lock(FMutex);
  FChanged.wait_for(lock, OutcomeWait, [this] { return FOutcome.has_value(); });
  return FOutcome.value_or(false);
}
