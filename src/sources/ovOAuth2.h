#pragma once

// The OAuth 2.0 authorisation-code client of a desktop program: the service's authorisation
// page opens in the user's browser, a loopback listener takes the redirect that carries the
// code, the code is exchanged for tokens at the token endpoint, and the access token is later
// renewed with the refresh token.

#include "ovEnum.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class TOAuthRedirectListener;

OV_ENUM(TTokenRequestMethod, uint8_t, Post, Get)

// What the owner configures and what the flow produces.
struct TOAuth2Authenticator {
  QString ClientId;
  QString ClientSecret;
  // The service's authorisation page; its own query (a scope, say) is kept, the flow adds the
  // client id, response type, redirect address, state and PKCE challenge.
  QUrl AuthorizationEndpoint;
  QUrl AccessTokenEndpoint;
  // The listener's address, set when an authorisation starts.
  QString RedirectionEndpoint;
  QString AuthCode;
  QString AccessToken;
  QString RefreshToken;
  QString TokenType;
  // UTC; invalid when the service named no lifetime.
  QDateTime AccessTokenExpiry;
};

class TOAuth2 {
public:
  using TEvent = std::function<void(TOAuth2&)>;
  using TUtcClock = std::function<QDateTime()>;

  static constexpr std::chrono::milliseconds DefaultWaitTimeout{60000};
  // An access token counts as expired this long before its expiry.
  static constexpr int ExpiryMarginSeconds = 600;

  TOAuth2();
  ~TOAuth2();
  TOAuth2(const TOAuth2&) = delete;
  TOAuth2& operator=(const TOAuth2&) = delete;

  // The interactive authorisation: listens, opens the authorisation page in the browser and
  // waits for the redirect; a code is exchanged only while ErrorAuthCount is 0 or less. Ends
  // in OnTokenProcessEnd or OnAuthError. Raises when the listener cannot listen, when an
  // endpoint is not allowed, and when no browser can be opened (a run without a desktop).
  void Auth();
  // Renews the access token. A 401 answer starts Auth and gives False; any other failure
  // keeps the tokens and gives False.
  bool RefreshToken();
  // True from ExpiryMarginSeconds before the expiry on, and without an expiry.
  bool IsExpiratedToken() const;

  bool IsDone() const { return FIsDone.load(); }
  TOAuth2Authenticator& Authenticator() { return FAuthenticator; }
  const TOAuth2Authenticator& Authenticator() const { return FAuthenticator; }
  // Why the last token request gave no token ("HTTP 400: invalid_grant"); never a secret.
  const QString& LastError() const { return FLastError; }
  // The milliseconds the last Auth waited for the redirect.
  int TimeOut() const { return FTimeOut; }

  void SetOnTokenProcessEnd(TEvent AHandler) { FOnTokenProcessEnd = std::move(AHandler); }
  void SetOnAuthError(TEvent AHandler) { FOnAuthError = std::move(AHandler); }
  // POST sends the parameters as a form body; GET (for services that take no body) in the URL.
  TTokenRequestMethod TokenRequestMethod() const { return FTokenRequestMethod; }
  void SetTokenRequestMethod(TTokenRequestMethod AValue) { FTokenRequestMethod = AValue; }
  int ErrorAuthCount() const { return FErrorAuthCount; }
  void SetErrorAuthCount(int AValue) { FErrorAuthCount = AValue; }

  // The listener's port; 0 takes a free one.
  void SetListenPort(uint16_t APort) { FListenPort = APort; }
  // PKCE (S256), for services that accept it.
  void SetUsePkce(bool AValue) { FUsePkce = AValue; }
  // Lets endpoints on the loopback interface use plain http (test peers); others need https.
  void SetAllowLoopbackHttp(bool AValue) { FAllowLoopbackHttp = AValue; }
  void SetWaitTimeout(std::chrono::milliseconds AValue) { FWaitTimeout = AValue; }
  void SetUtcClock(TUtcClock AClock) { FUtcClock = std::move(AClock); }

private:
  enum class TGrant { Code, Refresh };
  enum class TOutcome { Token, Unauthorized, Failed };

  QDateTime UtcNow() const;
  // The code of the listener's redirect, keeping the window alive while it waits; none once
  // the wait timed out.
  std::optional<QString> AwaitCode(TOAuthRedirectListener& AListener);
  // Raises unless AUrl is https, or http on the loopback interface where that is allowed.
  void CheckEndpoint(const QUrl& AUrl, const char* AWhat) const;
  QUrl AuthorizationUrl(const QString& AState, const QString& ACodeChallenge) const;
  TOutcome ExchangeCode(const QString& ACode);
  TOutcome RequestToken(TGrant AGrant);
  // Takes the tokens of a successful reply; any other leaves them as they are.
  TOutcome ReadTokenReply(int AStatus, const QByteArray& ABody);
  void RaiseAuthError();

  TOAuth2Authenticator FAuthenticator;
  QNetworkAccessManager FNetwork;
  std::atomic<bool> FIsDone = false;
  TEvent FOnTokenProcessEnd;
  TEvent FOnAuthError;
  TTokenRequestMethod FTokenRequestMethod = TTokenRequestMethod::Post;
  int FTimeOut = 0;
  int FErrorAuthCount = 0;
  uint16_t FListenPort = 0;
  bool FUsePkce = true;
  bool FAllowLoopbackHttp = false;
  std::chrono::milliseconds FWaitTimeout = DefaultWaitTimeout;
  TUtcClock FUtcClock;
  // The verifier of the authorisation in progress; empty without PKCE.
  QString FCodeVerifier;
  QString FLastError;
};
