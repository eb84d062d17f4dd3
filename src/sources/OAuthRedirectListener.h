#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace httplib {
class Server;
}

// The loopback listener of an OAuth 2.0 authorisation: it takes the browser's redirect to "/"
// that carries a non-empty "code" together with the expected "state", hands the code to the
// waiting thread and holds the browser's request until that thread tells whether the code was
// exchanged, then answers the success or the error page. Every other redirect to "/" gets the
// error page, every other document an empty answer. Bound to 127.0.0.1 only.
class TOAuthRedirectListener {
public:
  struct TPages {
    QString Title;
    QString Success;
    QString Error;
  };

  TOAuthRedirectListener(QString AExpectedState, TPages APages);
  ~TOAuthRedirectListener();
  TOAuthRedirectListener(const TOAuthRedirectListener&) = delete;
  TOAuthRedirectListener& operator=(const TOAuthRedirectListener&) = delete;

  // Starts listening on APort, or on a free port for 0; answers the port. Raises when the port
  // cannot be bound.
  uint16_t Listen(uint16_t APort);
  // Waits at most ATimeout for an accepted code; the code once one came.
  std::optional<QString> WaitForCode(std::chrono::milliseconds ATimeout);
  // Answers the browser that brought the code (success or error page), and every later one.
  void Finish(bool AExchanged);
  // Answers a waiting browser with the error page unless Finish did, and stops listening.
  void Stop();

  // How long a browser's request is held for the outcome of the exchange at most.
  static constexpr std::chrono::seconds OutcomeWait{60};

private:
  QString Page(const QString& AHeading) const;
  // The server thread's part: accepts the first code with the expected state.
  bool Accept(const std::string& ACode, const std::string& AState);
  bool AwaitOutcome();

  const std::string FExpectedState;
  const TPages FPages;
  std::unique_ptr<httplib::Server> FServer;
  std::thread FThread;
  std::atomic<bool> FListenEnded = false;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::optional<QString> FCode;
  std::optional<bool> FOutcome;
};
