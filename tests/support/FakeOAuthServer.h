#pragma once

#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// An OAuth 2.0 service on 127.0.0.1 for tests: "/authorize" redirects the browser to the
// redirect address with a new code and the request's state; "/token" takes the grants
// "authorization_code" (a code it issued, once, with the redirect address and, where a PKCE
// challenge came, the matching verifier) and "refresh_token" (the refresh token it issued
// last), from a form body or from the URL, and answers new tokens. Replies can be scripted,
// and every request is logged.
class TFakeOAuthServer {
public:
  struct TRequest {
    std::string Method;
    std::string Path;
    // The raw query of the request line, as a proxy or an access log would see it.
    std::string Query;
    std::string Body;
    std::string ContentType;
    // The parameters of the query and of a form body.
    std::multimap<std::string, std::string> Params;

    std::string Param(const std::string& AName) const;
  };
  struct TReply {
    int Status = 200;
    std::string Body;
  };

  TFakeOAuthServer();
  ~TFakeOAuthServer();
  TFakeOAuthServer(const TFakeOAuthServer&) = delete;
  TFakeOAuthServer& operator=(const TFakeOAuthServer&) = delete;

  QUrl AuthorizeUrl() const;
  QUrl TokenUrl() const;
  int Port() const { return FPort; }

  // The next token requests answer these, in turn, before any grant is looked at.
  void ScriptTokenReply(TReply AReply);
  // Builds the query of the authorisation redirect from the issued code and the request's
  // state; the default gives "code=...&state=...".
  void SetRedirectQuery(
      std::function<std::string(const std::string& ACode, const std::string& AState)> AQuery);
  void SetExpiresIn(std::string AJsonValue);

  std::vector<TRequest> Requests() const;
  std::vector<TRequest> TokenRequests() const;
  // The tokens answered last.
  std::string AccessToken() const;
  std::string RefreshToken() const;

  static inline const QString ClientId = QStringLiteral("corvex-desktop");
  static inline const QString ClientSecret = QStringLiteral("cs-5b1e9d0c7a");

private:
  struct TIssuedCode {
    std::string RedirectUri;
    std::string Challenge;
  };

  TReply Authorize(const TRequest& ARequest, std::string& ALocation);
  TReply Token(const TRequest& ARequest);
  TReply NewTokens();

  std::unique_ptr<httplib::Server> FServer;
  std::thread FThread;
  int FPort = 0;
  mutable std::mutex FMutex;
  std::vector<TRequest> FRequests;
  std::deque<TReply> FScripted;
  std::function<std::string(const std::string&, const std::string&)> FRedirectQuery;
  std::map<std::string, TIssuedCode> FCodes;
  std::string FAccessToken;
  std::string FRefreshToken;
  std::string FExpiresIn = "3600";
  int FIssued = 0;
};
