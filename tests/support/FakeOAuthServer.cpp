#include "FakeOAuthServer.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <httplib.h>

namespace {

// The S256 method of PKCE: the SHA-256 of the verifier in URL-safe base64 without padding, so 32
// bytes become 43 characters.
std::string Challenge(const std::string& AVerifier) {
  return QCryptographicHash::hash(QByteArray::fromStdString(AVerifier), QCryptographicHash::Sha256)
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
      .toStdString();
}

std::string Escaped(const std::string& AText) {
  return QUrl::toPercentEncoding(QString::fromStdString(AText)).toStdString();
}

TFakeOAuthServer::TReply Refused(const char* AError) {
  return {400, std::string(R"({"error":")") + AError + "\"}"};
}

} // namespace

std::string TFakeOAuthServer::TRequest::Param(const std::string& AName) const {
  // A missing parameter and an empty one look the same to the callers.
  const auto found = Params.find(AName);
  return found == Params.end() ? std::string() : found->second;
}

TFakeOAuthServer::TFakeOAuthServer() : FServer(std::make_unique<httplib::Server>()) {
  const auto handle = [this](const httplib::Request& ARequest, httplib::Response& AResponse) {
    TRequest request{ARequest.method,
                     ARequest.path,
                     {},
                     ARequest.body,
                     ARequest.get_header_value("Content-Type"),
                     {ARequest.params.begin(), ARequest.params.end()}};
    // Keeps the query as it was sent, still encoded, while Params holds the decoded values.
    const auto mark = ARequest.target.find('?');
    if (mark != std::string::npos)
      request.Query = ARequest.target.substr(mark + 1);
    // Other paths get this 404, but they are recorded like the rest.
    TReply reply{404, {}};
    std::string location;
    {
      const std::lock_guard lock(FMutex);
      FRequests.push_back(request);
      if (request.Path == "/authorize")
        reply = Authorize(request, location);
      else if (request.Path == "/token")
        reply = Token(request);
    }
    AResponse.status = reply.Status;
    if (!location.empty())
      AResponse.set_header("Location", location);
    AResponse.set_content(reply.Body, "application/json");
  };
  FServer->Get("/.*", handle);
  FServer->Post("/.*", handle);
  // Binding before the thread starts makes the port known to the URL methods as soon as the
  // constructor returns.
  FPort = FServer->bind_to_any_port("127.0.0.1");
  FThread = std::thread([this] { FServer->listen_after_bind(); });
  // Waits for the loop to run, so that a stop from an early destructor cannot come before
  // listening has begun and leave join waiting.
  while (!FServer->is_running())
    std::this_thread::yield();
}

TFakeOAuthServer::~TFakeOAuthServer() {
  FServer->stop();
  FThread.join();
}

QUrl TFakeOAuthServer::AuthorizeUrl() const {
  // The address already has a query, so a client must add its parameters to scope=crm and not
  // start a second query.
  return QUrl(QStringLiteral("http://127.0.0.1:%1/authorize?scope=crm").arg(FPort));
}

QUrl TFakeOAuthServer::TokenUrl() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(FPort));
}

void TFakeOAuthServer::ScriptTokenReply(TReply AReply) {
  const std::lock_guard lock(FMutex);
  // Scripted replies are used up in order, one for each token request.
  FScripted.push_back(std::move(AReply));
}

void TFakeOAuthServer::SetRedirectQuery(
    std::function<std::string(const std::string&, const std::string&)> AQuery) {
  const std::lock_guard lock(FMutex);
  // The function is called with FMutex held, so it must not call this object's locking methods. An
  // empty function brings the default query back.
  FRedirectQuery = std::move(AQuery);
}

void TFakeOAuthServer::SetExpiresIn(std::string AJsonValue) {
  const std::lock_guard lock(FMutex);
  // Goes into the JSON as it stands: 3600 becomes a number, and a text needs its own quotes.
  FExpiresIn = std::move(AJsonValue);
}

std::vector<TFakeOAuthServer::TRequest> TFakeOAuthServer::Requests() const {
  const std::lock_guard lock(FMutex);
  return FRequests;
}

std::vector<TFakeOAuthServer::TRequest> TFakeOAuthServer::TokenRequests() const {
  std::vector<TRequest> result;
  for (TRequest& request : Requests())
    if (request.Path == "/token")
      result.push_back(std::move(request));
  return result;
}

std::string TFakeOAuthServer::AccessToken() const {
  const std::lock_guard lock(FMutex);
  return FAccessToken;
}

std::string TFakeOAuthServer::RefreshToken() const {
  const std::lock_guard lock(FMutex);
  return FRefreshToken;
}

TFakeOAuthServer::TReply TFakeOAuthServer::Authorize(const TRequest& ARequest,
                                                     std::string& ALocation) {
  if (ARequest.Param("client_id") != ClientId.toStdString() ||
      ARequest.Param("response_type") != "code" || ARequest.Param("redirect_uri").empty())
    return Refused("invalid_request");
  // Codes and tokens share one counter, so after code-1 the first pair is at-2 and rt-2.
  const std::string code = "code-" + std::to_string(++FIssued);
  std::string challenge;
  // The challenge is optional, but one that is sent must use S256.
  if (!ARequest.Param("code_challenge").empty()) {
    if (ARequest.Param("code_challenge_method") != "S256")
      return Refused("invalid_request");
    challenge = ARequest.Param("code_challenge");
  }
  FCodes[code] = {ARequest.Param("redirect_uri"), challenge};
  const std::string state = ARequest.Param("state");
  const std::string query = FRedirectQuery ? FRedirectQuery(code, state)
                                           : "code=" + Escaped(code) + "&state=" + Escaped(state);
  ALocation = ARequest.Param("redirect_uri") + (query.empty() ? "" : "?" + query);
  return {302, {}};
}

TFakeOAuthServer::TReply TFakeOAuthServer::Token(const TRequest& ARequest) {
  // Comes before the checks, so a scripted reply neither tests the credentials nor uses up the
  // code.
  if (!FScripted.empty()) {
    TReply reply = std::move(FScripted.front());
    FScripted.pop_front();
    return reply;
  }
  if (ARequest.Param("client_id") != ClientId.toStdString() ||
      ARequest.Param("client_secret") != ClientSecret.toStdString())
    return {401, R"({"error":"invalid_client"})"};
  const std::string grant = ARequest.Param("grant_type");
  if (grant == "authorization_code") {
    const auto issued = FCodes.find(ARequest.Param("code"));
    if (issued == FCodes.end())
      return Refused("invalid_grant");
    // Copied because the erase below ends the stored entry. The code is spent even if a later
    // check refuses the request.
    const TIssuedCode code = issued->second;
    FCodes.erase(issued);
    if (code.RedirectUri != ARequest.Param("redirect_uri"))
      return Refused("invalid_grant");
    if (!code.Challenge.empty() && Challenge(ARequest.Param("code_verifier")) != code.Challenge)
      return Refused("invalid_grant");
    return NewTokens();
  }
  if (grant == "refresh_token") {
    // Before the first pair is issued the stored token is empty and would match a request that
    // sends none.
    if (FRefreshToken.empty() || ARequest.Param("refresh_token") != FRefreshToken)
      return Refused("invalid_grant");
    return NewTokens();
  }
  return Refused("unsupported_grant_type");
}

TFakeOAuthServer::TReply TFakeOAuthServer::NewTokens() {
  // Both tokens are replaced, so the earlier refresh token is refused from now on.
  ++FIssued;
  FAccessToken = "at-" + std::to_string(FIssued);
  FRefreshToken = "rt-" + std::to_string(FIssued);
  return {200, R"({"access_token":")" + FAccessToken + R"(","refresh_token":")" + FRefreshToken +
                   R"(","token_type":"bearer","expires_in":)" + FExpiresIn + "}"};
}
