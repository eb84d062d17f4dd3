/*
 * Runs the OAuth 2 client through whole sign-ins and token refreshes against a fake service on the
 * loopback interface, with a test browser in place of the desktop. Auth opens the authorization
 * address in that browser, waits for the redirect on a local listener, checks code and state,
 * exchanges the code for tokens and answers the browser with a result page. RefreshToken goes
 * straight to the token endpoint, and signs in again when the answer is 401. The tests read the
 * outcome from the authenticator's fields, the two callback counters, the requests the service
 * recorded and the pages the browser received.
 */
#include "ovOAuth2.h"

#include "FakeOAuthServer.h"
#include "TestBrowser.h"
#include "TestSupport.h"
#include "ovConstants.h"

#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The client's clock is fixed here, so expiry times can be compared exactly: a lifetime of 3600 s
// ends at 10:30 UTC.
const QDateTime Now = QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC);

// True when something listens on the loopback port.
bool Listening(uint16_t APort) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), APort);
  // Blocks for a second at most, so a port that never answers counts as closed.
  return socket.waitForConnected(1000);
}

uint16_t PortOf(const QString& AAddress) {
  // An address with no port gives -1 from QUrl, which the cast turns into 65535.
  return static_cast<uint16_t>(QUrl(AAddress).port());
}

// The real client against the fake service, signing in through the test browser.
class OAuth2 : public testing::Test {
protected:
  // Members are initialised in the order they are declared, so FBrowser already exists when
  // SetDesktop receives it. Moving FPreviousDesktop above FBrowser would break that.
  OAuth2() : FPreviousDesktop(SetDesktop(FBrowser)) {
    TOAuth2Authenticator& a = FOAuth.Authenticator();
    a.ClientId = TFakeOAuthServer::ClientId;
    a.ClientSecret = TFakeOAuthServer::ClientSecret;
    a.AuthorizationEndpoint = FService.AuthorizeUrl();
    a.AccessTokenEndpoint = FService.TokenUrl();
    // Plain http endpoints on loopback are refused without this setting;
    // EndpointsMustBeHttpsUnlessLoopbackIsAllowed covers both values.
    FOAuth.SetAllowLoopbackHttp(true);
    FOAuth.SetWaitTimeout(10s);
    FOAuth.SetUtcClock([] { return Now; });
    FOAuth.SetOnTokenProcessEnd([this](TOAuth2&) { ++FTokens; });
    FOAuth.SetOnAuthError([this](TOAuth2&) { ++FAuthErrors; });
  }
  // Also cleans up after tests that install another desktop, or none, halfway through.
  ~OAuth2() override { SetDesktop(FPreviousDesktop); }

  // The first page the browser landed on.
  QString LandedPage() const {
    // The page may reach the browser after Auth has returned, hence the wait. When none arrives
    // the result is empty, so a check for its text fails instead of reading past an empty list.
    const auto pages = FBrowser->WaitForPages(1, 5s);
    return pages.empty() ? QString() : pages.front().Body;
  }

  TFakeOAuthServer FService;
  std::shared_ptr<TTestBrowser> FBrowser = std::make_shared<TTestBrowser>();
  std::shared_ptr<IDesktop> FPreviousDesktop;
  TOAuth2 FOAuth;
  int FTokens = 0;
  int FAuthErrors = 0;
};

TEST_F(OAuth2, TheCodeFlowExchangesTheCodeOnceAndThenAnswersTheSuccessPage) {
  // The browser then also asks the listener for a site icon. That extra request must get a 404 and
  // must not be taken for the redirect.
  FBrowser->SetAskForSiteIcon(true);
  FOAuth.Auth();

  const TOAuth2Authenticator& a = FOAuth.Authenticator();
  EXPECT_EQ(a.AccessToken.toStdString(), FService.AccessToken());
  EXPECT_EQ(a.RefreshToken.toStdString(), FService.RefreshToken());
  EXPECT_EQ(a.TokenType, "bearer");
  EXPECT_EQ(a.AccessTokenExpiry, Now.addSecs(3600));
  // The code is spent by the exchange and is not kept afterwards.
  EXPECT_EQ(a.AuthCode, "");
  EXPECT_TRUE(FOAuth.IsDone());
  EXPECT_EQ(FTokens, 1);
  EXPECT_EQ(FAuthErrors, 0);
  // A successful exchange counts too. While the count is 1, a further sign-in opens the browser
  // but exchanges nothing, as AfterOneExchangeAnotherSignInEndsInAnAuthError shows; tests that
  // need a second exchange set it back to 0 first.
  EXPECT_EQ(FOAuth.ErrorAuthCount(), 1);

  // What the browser was sent to: our client, a fresh state and a PKCE challenge, no secret.
  ASSERT_EQ(FBrowser->OpenedUrls().size(), 1u);
  const QUrlQuery opened(FBrowser->OpenedUrls()[0]);
  EXPECT_EQ(opened.queryItemValue("scope"), "crm");
  EXPECT_EQ(opened.queryItemValue("client_id"), TFakeOAuthServer::ClientId);
  EXPECT_EQ(opened.queryItemValue("response_type"), "code");
  EXPECT_EQ(opened.queryItemValue("code_challenge_method"), "S256");
  EXPECT_GE(opened.queryItemValue("state").size(), 32);
  // The redirect address is percent-encoded inside the query, so it is fully decoded before
  // comparing.
  EXPECT_EQ(opened.queryItemValue("redirect_uri", QUrl::FullyDecoded), a.RedirectionEndpoint);
  EXPECT_FALSE(FBrowser->OpenedUrls()[0].toString().contains(TFakeOAuthServer::ClientSecret));
  EXPECT_EQ(QUrl(a.RedirectionEndpoint).host(), "127.0.0.1");

  // One exchange, everything secret in the form body and nothing in the address.
  const auto exchanges = FService.TokenRequests();
  ASSERT_EQ(exchanges.size(), 1u);
  const auto& exchange = exchanges[0];
  EXPECT_EQ(exchange.Method, "POST");
  EXPECT_EQ(exchange.Query, "");
  EXPECT_EQ(exchange.ContentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(exchange.Param("grant_type"), "authorization_code");
  EXPECT_EQ(exchange.Param("code"), "code-1");
  EXPECT_EQ(exchange.Param("client_secret"), TFakeOAuthServer::ClientSecret.toStdString());
  EXPECT_FALSE(exchange.Param("code_verifier").empty());

  const QString page = LandedPage();
  EXPECT_TRUE(page.contains("<h4>" + GlobalStrings.AuthorizationSuccessful + "</h4>"))
      << page.toStdString();
  EXPECT_TRUE(page.contains("<title>Corvex</title>"));
  // "code-1" is the code just exchanged; the page must not repeat it.
  EXPECT_FALSE(page.contains("code-1"));
  EXPECT_EQ(FBrowser->SiteIconStatus(), 404);
  // The listener lives only as long as the sign-in.
  EXPECT_FALSE(Listening(PortOf(a.RedirectionEndpoint)));
}

TEST_F(OAuth2, ACodeTheServiceRefusesEndsInTheErrorPageAndAnAuthError) {
  // The description repeats the code. LastError below holds just the status and the error name,
  // which keeps the code out of it.
  FService.ScriptTokenReply(
      {400, R"({"error":"invalid_grant","error_description":"code-1 used"})"});
  FOAuth.Auth();
  EXPECT_TRUE(LandedPage().contains("<h4>Authorization error</h4>"));
  EXPECT_EQ(FOAuth.Authenticator().AccessToken, "");
  EXPECT_EQ(FOAuth.LastError(), "HTTP 400: invalid_grant");
  EXPECT_EQ(FTokens, 0);
  EXPECT_EQ(FAuthErrors, 1);
}

TEST_F(OAuth2, RedirectsWithoutTheExactCodeAndStateAreRefusedAndTheWaitGoesOn) {
  struct Case {
    const char* Name;
    // Builds the redirect's query from the code and state the service issued.
    std::function<std::string(const std::string&, const std::string&)> Query;
  };
  const Case cases[] = {
      {"another state", [](auto& code, auto&) { return "code=" + code + "&state=forged"; }},
      {"no state", [](auto& code, auto&) { return "code=" + code; }},
      {"empty code", [](auto&, auto& state) { return "code=&state=" + state; }},
      {"no code", [](auto&, auto& state) { return "state=" + state; }},
      {"code only inside another name",
       [](auto& code, auto& state) { return "xcode=" + code + "&state=" + state; }},
      {"an error instead", [](auto&, auto& state) { return "error=access_denied&state=" + state; }},
  };
  // A refused redirect does not end the wait, so each case lasts the full time; six cases at 400
  // ms come to about 2.4 s.
  FOAuth.SetWaitTimeout(400ms);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new service and browser for each case, so recorded requests and pages start from none.
    // FOAuth is shared, which is why its count and FAuthErrors are reset below.
    TFakeOAuthServer service;
    auto browser = std::make_shared<TTestBrowser>();
    SetDesktop(browser);
    service.SetRedirectQuery(c.Query);
    FOAuth.Authenticator().AuthorizationEndpoint = service.AuthorizeUrl();
    FOAuth.Authenticator().AccessTokenEndpoint = service.TokenUrl();
    FOAuth.SetErrorAuthCount(0);
    FAuthErrors = 0;

    FOAuth.Auth();
    const auto pages = browser->WaitForPages(1, 5s);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].Body.contains("<h4>Authorization error</h4>"))
        << pages[0].Body.toStdString();
    // The wait ran its full length, so the refused redirect was not what ended it.
    EXPECT_GE(FOAuth.TimeOut(), 400);
    EXPECT_TRUE(service.TokenRequests().empty());
    EXPECT_EQ(FOAuth.Authenticator().AccessToken, "");
    EXPECT_EQ(FAuthErrors, 1);
    // Only an exchange raises the count, and none took place.
    EXPECT_EQ(FOAuth.ErrorAuthCount(), 0);
  }
}

TEST_F(OAuth2, NoRedirectWithinTheWaitEndsInAnAuthError) {
  // The browser still opens the address but never comes back to the listener.
  FBrowser->SetFollowRedirect(false);
  FOAuth.SetWaitTimeout(300ms);
  FOAuth.Auth();
  EXPECT_GE(FOAuth.TimeOut(), 300);
  // Well under the 10 s set in the constructor, so the 300 ms really took effect.
  EXPECT_LT(FOAuth.TimeOut(), 5000);
  EXPECT_FALSE(FOAuth.IsDone());
  EXPECT_EQ(FAuthErrors, 1);
  EXPECT_EQ(FTokens, 0);
  EXPECT_TRUE(FService.TokenRequests().empty());
  EXPECT_FALSE(Listening(PortOf(FOAuth.Authenticator().RedirectionEndpoint)));
}

TEST_F(OAuth2, RefreshRenewsTheTokensThroughTheFormBody) {
  FOAuth.Auth();
  // Both tokens are copied, because the refresh overwrites the authenticator's fields.
  const QString first = FOAuth.Authenticator().AccessToken;
  const QString refresh = FOAuth.Authenticator().RefreshToken;
  // A lifetime other than the first one shows that the expiry comes from the new reply.
  FService.SetExpiresIn("7200");

  EXPECT_TRUE(FOAuth.RefreshToken());
  const TOAuth2Authenticator& a = FOAuth.Authenticator();
  EXPECT_NE(a.AccessToken, first);
  EXPECT_EQ(a.AccessToken.toStdString(), FService.AccessToken());
  EXPECT_EQ(a.RefreshToken.toStdString(), FService.RefreshToken());
  EXPECT_EQ(a.AccessTokenExpiry, Now.addSecs(7200));
  EXPECT_EQ(FTokens, 2);
  const auto requests = FService.TokenRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].Method, "POST");
  EXPECT_EQ(requests[1].Query, "");
  EXPECT_EQ(requests[1].Param("grant_type"), "refresh_token");
  // The request has to carry the token held before the refresh, not the one it returned.
  EXPECT_EQ(requests[1].Param("refresh_token"), refresh.toStdString());
  EXPECT_EQ(FBrowser->OpenedUrls().size(), 1u);
}

TEST_F(OAuth2, ARefreshThatFailsOtherwiseThanUnauthorisedKeepsTheValidTokens) {
  FOAuth.Auth();
  // A copy, not a reference: it has to keep the values from before the failures.
  const TOAuth2Authenticator before = FOAuth.Authenticator();
  // Error statuses, then 200 replies that hold no usable access token: the field missing, a body
  // that is not JSON, and an empty token. A success status alone must not replace the tokens.
  const TFakeOAuthServer::TReply failures[] = {
      {400, R"({"error":"invalid_grant"})"},
      {500, "<html>down</html>"},
      {503, R"({"error":"temporarily_unavailable"})"},
      {200, R"({"token_type":"bearer"})"},
      {200, "not json"},
      {200, R"({"access_token":""})"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.Body);
    FService.ScriptTokenReply(failure);
    EXPECT_FALSE(FOAuth.RefreshToken());
    const TOAuth2Authenticator& a = FOAuth.Authenticator();
    EXPECT_EQ(a.AccessToken, before.AccessToken);
    EXPECT_EQ(a.RefreshToken, before.RefreshToken);
    EXPECT_EQ(a.AccessTokenExpiry, before.AccessTokenExpiry);
    EXPECT_FALSE(FOAuth.LastError().isEmpty());
  }
  EXPECT_EQ(FBrowser->OpenedUrls().size(), 1u);
  EXPECT_EQ(FTokens, 1);
}

TEST_F(OAuth2, ARefreshAnsweredUnauthorisedSignsInAgain) {
  FOAuth.Auth();
  FService.ScriptTokenReply({401, R"({"error":"invalid_token"})"});
  // The first sign-in left the count at 1; at 0 the new sign-in may exchange its code.
  FOAuth.SetErrorAuthCount(0);

  // False although the new sign-in did bring tokens: the result speaks of the refresh alone.
  EXPECT_FALSE(FOAuth.RefreshToken());
  EXPECT_EQ(FBrowser->OpenedUrls().size(), 2u);
  EXPECT_EQ(FOAuth.Authenticator().AccessToken.toStdString(), FService.AccessToken());
  const auto requests = FService.TokenRequests();
  // The first exchange, the refused refresh and the second exchange.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].Param("grant_type"), "authorization_code");
  EXPECT_EQ(FTokens, 2);
}

TEST_F(OAuth2, AfterOneExchangeAnotherSignInEndsInAnAuthError) {
  FOAuth.Auth();
  // The count stays at 1 here, unlike in the test above.
  FService.ScriptTokenReply({401, {}});

  EXPECT_FALSE(FOAuth.RefreshToken());
  EXPECT_EQ(FBrowser->OpenedUrls().size(), 2u);
  // The first exchange and the refused refresh. The second sign-in reaches the browser but not the
  // token endpoint.
  EXPECT_EQ(FService.TokenRequests().size(), 2u);
  EXPECT_EQ(FAuthErrors, 1);
  const auto pages = FBrowser->WaitForPages(2, 5s);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[1].Body.contains("Authorization error"));
}

TEST_F(OAuth2, AnExchangeAnsweredUnauthorisedSignsInOnceMore) {
  // The scripted reply serves one request only, so a second exchange would succeed. It is the
  // count, at 1 after the first exchange, that ends the second sign-in in an error.
  FService.ScriptTokenReply({401, {}});
  FOAuth.Auth();
  EXPECT_EQ(FBrowser->OpenedUrls().size(), 2u);
  EXPECT_EQ(FService.TokenRequests().size(), 1u);
  EXPECT_EQ(FAuthErrors, 1);
  EXPECT_EQ(FTokens, 0);
}

TEST_F(OAuth2, ServicesWithoutBodiesGetTheParametersInTheAddress) {
  FOAuth.SetTokenRequestMethod(TTokenRequestMethod::Get);
  // Without PKCE the address carries no challenge and the exchange no verifier.
  FOAuth.SetUsePkce(false);
  FOAuth.Auth();
  EXPECT_EQ(FTokens, 1);
  const QUrlQuery opened(FBrowser->OpenedUrls()[0]);
  EXPECT_FALSE(opened.hasQueryItem("code_challenge"));
  const auto requests = FService.TokenRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Method, "GET");
  EXPECT_EQ(requests[0].Param("grant_type"), "authorization_code");
  EXPECT_EQ(requests[0].Param("code_verifier"), "");
}

TEST_F(OAuth2, AFailedTokenRequestNamesNoSecret) {
  // With Get the refresh token and client secret are part of the address, which an error message
  // could easily quote.
  FOAuth.SetTokenRequestMethod(TTokenRequestMethod::Get);
  FOAuth.Authenticator().RefreshToken = QStringLiteral("rt-secret-9");
  uint16_t closedPort = 0;
  {
    // Lends a port number and gives it up at the end of the block, so the request below finds
    // nothing listening there.
    TFakeOAuthServer gone;
    closedPort = static_cast<uint16_t>(gone.Port());
  }
  FOAuth.Authenticator().AccessTokenEndpoint =
      QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(closedPort));
  const QString message = MessageOf([&] { FOAuth.RefreshToken(); });
  EXPECT_TRUE(message.contains("token request")) << message.toStdString();
  EXPECT_FALSE(message.contains("rt-secret-9"));
  EXPECT_FALSE(message.contains(TFakeOAuthServer::ClientSecret));
}

TEST_F(OAuth2, ARunWithoutABrowserFailsInsteadOfWaiting) {
  SetDesktop(nullptr);
  const QString message = MessageOf([&] { FOAuth.Auth(); });
  EXPECT_TRUE(message.contains("no browser")) << message.toStdString();
  EXPECT_TRUE(FService.Requests().empty());
  EXPECT_FALSE(Listening(PortOf(FOAuth.Authenticator().RedirectionEndpoint)));
  // The exception reports this failure; the auth-error callback is not called as well.
  EXPECT_EQ(FAuthErrors, 0);
}

TEST_F(OAuth2, APortInUseFailsBeforeTheBrowserOpens) {
  // The fake service already holds this port. Listening has to come before opening the browser, or
  // the user would be sent to a sign-in whose redirect nobody receives.
  FOAuth.SetListenPort(static_cast<uint16_t>(FService.Port()));
  EXPECT_THROW(FOAuth.Auth(), Exception);
  EXPECT_TRUE(FBrowser->OpenedUrls().empty());
}

TEST_F(OAuth2, EndpointsMustBeHttpsUnlessLoopbackIsAllowed) {
  struct Case {
    const char* Url;
    bool AllowLoopback;
    bool Accepted;
  };
  for (const Case& c :
       {Case{"http://auth.example.com/token", true, false},
        Case{"http://auth.example.com/token", false, false},
        Case{"http://127.0.0.1:9/token", false, false}, Case{"ftp://127.0.0.1/token", true, false},
        Case{"token", true, false}, Case{"http://localhost:9/token", true, true},
        Case{"http://127.0.0.1:9/token", true, true}}) {
    SCOPED_TRACE(c.Url);
    FOAuth.SetAllowLoopbackHttp(c.AllowLoopback);
    FOAuth.Authenticator().AccessTokenEndpoint = QUrl(QString::fromUtf8(c.Url));
    // An empty token is refused on its own account, which would hide the result of the address
    // check.
    FOAuth.Authenticator().RefreshToken = QStringLiteral("rt");
    const QString message = MessageOf([&] { FOAuth.RefreshToken(); });
    // An accepted address may still fail to connect, so only this one message is looked for.
    EXPECT_EQ(message.contains("must be an https address"), !c.Accepted) << message.toStdString();
    EXPECT_TRUE(FService.Requests().empty());
  }
}

TEST_F(OAuth2, EmptyGrantsAreRefusedBeforeAnyRequest) {
  EXPECT_EQ(MessageOf([&] { FOAuth.RefreshToken(); }), "Error: RefreshToken can not be empty!");
  EXPECT_TRUE(FService.Requests().empty());
}

TEST_F(OAuth2, TheExpiryIsKeptInUtcAndCountsTenMinutesEarly) {
  struct Case {
    const char* ExpiresIn;
    std::optional<int> Seconds;
  };
  // Whole numbers from 0 up are taken, also when quoted. Negative, fractional, textual and null
  // values leave the expiry invalid, which counts as expired.
  for (const Case& c :
       {Case{"3600", 3600}, Case{"0", 0}, Case{"\"120\"", 120}, Case{"-5", std::nullopt},
        Case{"1.5", std::nullopt}, Case{"\"soon\"", std::nullopt}, Case{"null", std::nullopt}}) {
    SCOPED_TRACE(c.ExpiresIn);
    FService.SetExpiresIn(c.ExpiresIn);
    FOAuth.Authenticator().RefreshToken = QString::fromStdString(FService.RefreshToken());
    // In the first round the service has issued no token yet, so it takes a full sign-in; later
    // rounds refresh with the token from the round before.
    if (FService.RefreshToken().empty()) {
      FOAuth.Auth();
    } else {
      ASSERT_TRUE(FOAuth.RefreshToken());
    }
    const QDateTime expiry = FOAuth.Authenticator().AccessTokenExpiry;
    if (c.Seconds) {
      EXPECT_EQ(expiry, Now.addSecs(*c.Seconds));
      EXPECT_EQ(expiry.timeSpec(), Qt::UTC);
    } else {
      EXPECT_FALSE(expiry.isValid());
      EXPECT_TRUE(FOAuth.IsExpiratedToken());
    }
  }

  QDateTime now = Now;
  // Reads now by reference, so each assignment in the loop moves the client's clock.
  FOAuth.SetUtcClock([&] { return now; });
  FOAuth.Authenticator().AccessTokenExpiry = Now.addSecs(3600);
  // The first number is the seconds left until the expiry. With 601 the clock stands at Now + 2999
  // s and the token is still good; at 600, ten minutes, it already counts as expired. -60 is a
  // minute past the expiry.
  for (const auto& [before, expired] :
       {std::pair{601, false}, {600, true}, {599, true}, {0, true}, {-60, true}, {3600, false}}) {
    now = Now.addSecs(3600 - before);
    EXPECT_EQ(FOAuth.IsExpiratedToken(), expired) << before << " s before the expiry";
  }
}

} // namespace
