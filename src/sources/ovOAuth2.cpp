/*
 * Signs a user in and renews the access token with synchronous calls that keep the Qt event loop
 * running while they wait. Auth checks both endpoints, listens on a local port, opens the
 * authorisation page and waits for the code, which then goes through ExchangeCode, RequestToken
 * and ReadTokenReply. RefreshToken enters at RequestToken and falls back to Auth on a 401. The
 * steps share FAuthenticator: the redirect address and the code must be in it before a code is
 * exchanged. A TOutcome travels back up and decides between finishing, signing in again and
 * reporting an error.
 */
#include "ovOAuth2.h"

#include "Desktop.h"
#include "OAuthRedirectListener.h"
#include "ovConstants.h"
#include "ovException.h"
#include "ovFunctions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <memory>
#include <utility>
#include <vector>

namespace {

using TParameters = std::vector<std::pair<QString, QString>>;

// Length of one wait in AwaitCode; pending window events are handled between two of them, so a
// longer step makes the program respond later.
constexpr std::chrono::milliseconds WaitStep{100};
constexpr int TokenRequestTimeoutMs = 30000;
const QString ProductLineName = QStringLiteral("Corvex");

// 256 random bits from the system's source, base64url without padding (43 characters).
QString RandomToken() {
  quint32 words[8];
  QRandomGenerator::system()->fillRange(words);
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(words), sizeof(words))
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Hashes the verifier's text, not the 32 random bytes behind it, as PKCE's S256 method requires;
// the service repeats this on the code_verifier it gets later.
QString CodeChallenge(const QString& AVerifier) {
  return QString::fromLatin1(
      QCryptographicHash::hash(AVerifier.toLatin1(), QCryptographicHash::Sha256)
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// "name=value" pairs joined by "&", each side percent-encoded.
QByteArray FormEncoded(const TParameters& AParameters) {
  QByteArray result;
  for (const auto& [name, value] : AParameters) {
    if (!result.isEmpty())
      result += '&';
    // Encoding each side keeps "&", "=" and spaces inside a value from breaking the pairs: "a b&c"
    // becomes "a%20b%26c".
    result += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
  }
  return result;
}

// AUrl with the parameters in its query, replacing those of the same names.
QUrl WithParameters(QUrl AUrl, const TParameters& AParameters) {
  // Starts from the query the owner configured. With "scope=a&state=x" and a new state y the
  // result is "scope=a&state=y", so no name is sent twice.
  QUrlQuery kept(AUrl);
  for (const auto& parameter : AParameters)
    kept.removeAllQueryItems(parameter.first);
  QByteArray query = kept.query(QUrl::FullyEncoded).toLatin1();
  if (!query.isEmpty())
    query += '&';
  // Both halves are percent-encoded already, so the query is set strictly, without tolerant
  // repair.
  AUrl.setQuery(QString::fromLatin1(query + FormEncoded(AParameters)), QUrl::StrictMode);
  return AUrl;
}

bool IsLoopbackHost(const QString& AHost) {
  return AHost.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
         QHostAddress(AHost).isLoopback();
}

// The error code a token endpoint names in its reply ("invalid_grant"), when it is a plain
// word; anything else could carry what the request sent.
QString ReplyErrorCode(const TJson& AReply) {
  // A body that was not JSON arrives here as a discarded value and fails is_object. The contains
  // test must come before the index, because indexing a const object by a missing key is
  // undefined.
  if (!AReply.is_object() || !AReply.contains("error") || !AReply["error"].is_string())
    return {};
  const QString code = QString::fromStdString(AReply["error"].get<std::string>());
  static const QRegularExpression plainWord(QStringLiteral("^[A-Za-z_]{1,64}$"));
  return plainWord.match(code).hasMatch() ? code : QString();
}

// Gives an empty string both for a missing name and for a value that is not text, so callers need
// one isEmpty test.
QString JsonText(const TJson& AReply, const char* AName) {
  if (!AReply.contains(AName) || !AReply[AName].is_string())
    return {};
  return QString::fromStdString(AReply[AName].get<std::string>());
}

// The seconds of "expires_in" when it is a non-negative whole number (or such a text).
std::optional<qint64> ExpiresIn(const TJson& AReply) {
  if (!AReply.contains("expires_in"))
    return std::nullopt;
  const TJson& value = AReply["expires_in"];
  // Non-negative numbers parsed from JSON are stored as unsigned; the signed case below covers
  // values held as signed integers. A fraction such as 12.5 matches neither and gives no lifetime.
  if (value.is_number_unsigned())
    return static_cast<qint64>(value.get<uint64_t>());
  if (value.is_number_integer() && value.get<int64_t>() >= 0)
    return value.get<int64_t>();
  if (value.is_string()) {
    bool ok = false;
    // The text "3600" gives 3600, while "-5" and "1h" fall through to no lifetime.
    const qint64 seconds = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
    if (ok && seconds >= 0)
      return seconds;
  }
  return std::nullopt;
}

} // namespace

TOAuth2::TOAuth2() = default;

TOAuth2::~TOAuth2() = default;

void TOAuth2::Auth() {
  // Both addresses are checked first, so a wrong token endpoint is reported before the user has
  // signed in for nothing.
  CheckEndpoint(FAuthenticator.AuthorizationEndpoint, "authorization");
  CheckEndpoint(FAuthenticator.AccessTokenEndpoint, "token");
  // The listener and the page address get the same fresh state, which ties the redirect to this
  // attempt.
  const QString state = RandomToken();
  // An empty verifier stands for "no PKCE" from here on: the challenge and the later code_verifier
  // are both left out.
  FCodeVerifier = FUsePkce ? RandomToken() : QString();
  TOutcome outcome = TOutcome::Failed;
  {
    // The listener lives in this inner block so that it is gone before the Auth call below, which
    // may need to listen on the same fixed port.
    TOAuthRedirectListener listener(state, {ProductLineName, GlobalStrings.AuthorizationSuccessful,
                                            QStringLiteral("Authorization error")});
    const uint16_t port = listener.Listen(FListenPort);
    // Can be built only after Listen, since port 0 is replaced by a free one. RequestToken sends
    // the same string again, as the service compares it with the one in the page address.
    FAuthenticator.RedirectionEndpoint = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    FAuthenticator.AuthCode.clear();
    FIsDone = false;
    const QUrl page =
        AuthorizationUrl(state, FCodeVerifier.isEmpty() ? QString() : CodeChallenge(FCodeVerifier));
    if (!Desktop()->OpenUrl(page))
      throw Exception(QStringLiteral(
          "The authorization page cannot be opened: this run has no browser to sign in with"));

    const std::optional<QString> code = AwaitCode(listener);
    if (!code || FErrorAuthCount > 0) {
      listener.Stop();
      return RaiseAuthError();
    }
    FIsDone = true;
    // Counted before the exchange: if the service answers 401, the Auth called below finds a count
    // of 1 and ends in RaiseAuthError instead of exchanging codes without end. SetErrorAuthCount
    // lowers it again.
    ++FErrorAuthCount;
    outcome = ExchangeCode(*code);
    // Comes after the exchange because Finish is told whether a token was obtained.
    listener.Finish(outcome == TOutcome::Token);
  }
  if (outcome == TOutcome::Unauthorized)
    Auth();
  else if (outcome == TOutcome::Failed)
    RaiseAuthError();
}

std::optional<QString> TOAuth2::AwaitCode(TOAuthRedirectListener& AListener) {
  QElapsedTimer elapsed;
  elapsed.start();
  std::optional<QString> code;
  while (!code && elapsed.elapsed() < FWaitTimeout.count()) {
    // The last step is shortened to what is left: with a 60000 ms timeout and 59950 ms gone it
    // waits 50 ms, not 100.
    const auto left = FWaitTimeout - std::chrono::milliseconds(elapsed.elapsed());
    code = AListener.WaitForCode(std::min(WaitStep, left));
    FTimeOut = static_cast<int>(elapsed.elapsed());
    // Other event handlers of the program may run here, in the middle of an Auth.
    QCoreApplication::processEvents();
  }
  return code;
}

// Gives False after a 401 even when the Auth it starts then obtains a token; that success is
// reported through OnTokenProcessEnd. Raises when there is no refresh token or no HTTP answer.
bool TOAuth2::RefreshToken() {
  const TOutcome outcome = RequestToken(TGrant::Refresh);
  if (outcome == TOutcome::Unauthorized)
    Auth();
  return outcome == TOutcome::Token;
}

// With an expiry of 13:00 the token counts as expired from 12:50. One that lives 600 seconds or
// less therefore counts as expired as soon as it is stored.
bool TOAuth2::IsExpiratedToken() const {
  const QDateTime& expiry = FAuthenticator.AccessTokenExpiry;
  const QDateTime now = UtcNow();
  return !expiry.isValid() || now >= expiry.addSecs(-ExpiryMarginSeconds);
}

// Expiry times are both computed and tested with this clock, so one set by SetUtcClock shifts them
// together.
QDateTime TOAuth2::UtcNow() const {
  return FUtcClock ? FUtcClock() : QDateTime::currentDateTimeUtc();
}

void TOAuth2::CheckEndpoint(const QUrl& AUrl, const char* AWhat) const {
  const QString scheme = AUrl.scheme().toLower();
  const bool allowed = AUrl.isValid() && !AUrl.host().isEmpty() &&
                       (scheme == u"https" ||
                        (scheme == u"http" && FAllowLoopbackHttp && IsLoopbackHost(AUrl.host())));
  // The message leaves out the user info and the query, where credentials might stand.
  if (!allowed)
    throw Exception(QStringLiteral("The OAuth %1 endpoint must be an https address: %2")
                        .arg(QString::fromLatin1(AWhat),
                             AUrl.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
}

QUrl TOAuth2::AuthorizationUrl(const QString& AState, const QString& ACodeChallenge) const {
  TParameters parameters{{QStringLiteral("client_id"), FAuthenticator.ClientId},
                         {QStringLiteral("response_type"), QStringLiteral("code")},
                         {QStringLiteral("redirect_uri"), FAuthenticator.RedirectionEndpoint},
                         {QStringLiteral("state"), AState}};
  if (!ACodeChallenge.isEmpty()) {
    parameters.emplace_back(QStringLiteral("code_challenge"), ACodeChallenge);
    parameters.emplace_back(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
  }
  return WithParameters(FAuthenticator.AuthorizationEndpoint, parameters);
}

TOAuth2::TOutcome TOAuth2::ExchangeCode(const QString& ACode) {
  FAuthenticator.AuthCode = ACode;
  return RequestToken(TGrant::Code);
}

// Sends one token request and blocks in a local event loop until it has finished. The grant
// decides which secret must be present; a missing one raises before anything is sent.
TOAuth2::TOutcome TOAuth2::RequestToken(TGrant AGrant) {
  TParameters parameters{{QStringLiteral("client_id"), FAuthenticator.ClientId},
                         {QStringLiteral("client_secret"), FAuthenticator.ClientSecret},
                         {QStringLiteral("redirect_uri"), FAuthenticator.RedirectionEndpoint}};
  if (AGrant == TGrant::Refresh) {
    if (FAuthenticator.RefreshToken.isEmpty())
      throw Exception(QStringLiteral("Error: RefreshToken can not be empty!"));
    parameters.emplace_back(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    parameters.emplace_back(QStringLiteral("refresh_token"), FAuthenticator.RefreshToken);
  } else {
    if (FAuthenticator.AuthCode.isEmpty())
      throw Exception(QStringLiteral("Error: Auth code can not be empty!"));
    parameters.emplace_back(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    parameters.emplace_back(QStringLiteral("code"), FAuthenticator.AuthCode);
    if (!FCodeVerifier.isEmpty())
      parameters.emplace_back(QStringLiteral("code_verifier"), FCodeVerifier);
  }
  // Checked again although Auth has done so: RefreshToken comes here directly, and the owner can
  // change the endpoint through Authenticator().
  CheckEndpoint(FAuthenticator.AccessTokenEndpoint, "token");

  const bool inUrl = FTokenRequestMethod == TTokenRequestMethod::Get;
  QNetworkRequest request(inUrl ? WithParameters(FAuthenticator.AccessTokenEndpoint, parameters)
                                : FAuthenticator.AccessTokenEndpoint);
  // A redirect could carry the secrets to another address.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  // A stalled transfer is aborted after 30 seconds; that also emits finished, so the loop below
  // ends.
  request.setTransferTimeout(TokenRequestTimeoutMs);
  request.setRawHeader("Accept", "application/json");
  // The reply is released through deleteLater, on a raised exception too, because Qt may still
  // have events under way for it.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
      nullptr, [](QNetworkReply* r) { r->deleteLater(); });
  if (inUrl) {
    reply.reset(FNetwork.get(request));
  } else {
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    reply.reset(FNetwork.post(request, FormEncoded(parameters)));
  }
  // A reply that has already finished emits no further signal, and the loop would never quit.
  if (!reply->isFinished()) {
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // Without an HTTP answer (no connection, a timeout) the attribute is missing and reads as 0. A
  // redirect is not followed, so a 302 arrives here as a status and fails in ReadTokenReply.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status == 0)
    // The reply's own error text may quote the address, and so the parameters sent in it.
    throw Exception(
        QStringLiteral("The token request to %1 failed: %2")
            .arg(FAuthenticator.AccessTokenEndpoint.host(),
                 QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
                     reply->error()))));
  if (status == 401) {
    FLastError = QStringLiteral("HTTP 401");
    return TOutcome::Unauthorized;
  }
  return ReadTokenReply(status, reply->readAll());
}

TOAuth2::TOutcome TOAuth2::ReadTokenReply(int AStatus, const QByteArray& ABody) {
  FIsDone = true;
  // Parsing without exceptions turns a malformed body into a discarded value, which ends below as
  // a reply without an access token.
  const TJson reply =
      TJson::parse(ABody.constData(), ABody.constData() + ABody.size(), nullptr, false);
  if (AStatus < 200 || AStatus > 299) {
    const QString code = ReplyErrorCode(reply);
    // A 400 whose body names invalid_grant gives "HTTP 400: invalid_grant"; without a usable code
    // it is "HTTP 400".
    FLastError =
        QStringLiteral("HTTP %1").arg(AStatus) + (code.isEmpty() ? QString() : ": " + code);
    return TOutcome::Failed;
  }
  const QString accessToken = reply.is_object() ? JsonText(reply, "access_token") : QString();
  if (accessToken.isEmpty()) {
    FLastError = QStringLiteral("The token reply holds no access token");
    return TOutcome::Failed;
  }
  // FAuthenticator is changed only from here on, so a failed renewal leaves the earlier tokens in
  // place.
  FAuthenticator.AccessToken = accessToken;
  // A service may renew the access token without sending a new refresh token; the old one then
  // stays in use.
  if (const QString refresh = JsonText(reply, "refresh_token"); !refresh.isEmpty())
    FAuthenticator.RefreshToken = refresh;
  FAuthenticator.TokenType = JsonText(reply, "token_type");
  const std::optional<qint64> seconds = ExpiresIn(reply);
  // Without a lifetime the expiry is invalid, and IsExpiratedToken answers True at once.
  FAuthenticator.AccessTokenExpiry = seconds ? UtcNow().addSecs(*seconds) : QDateTime();
  FAuthenticator.AuthCode.clear();
  FLastError.clear();
  // Called last, so the handler sees the new tokens and a cleared error; during Auth this is still
  // before the listener's Finish.
  if (FOnTokenProcessEnd)
    FOnTokenProcessEnd(*this);
  return TOutcome::Token;
}

void TOAuth2::RaiseAuthError() {
  if (FOnAuthError)
    FOnAuthError(*this);
}
