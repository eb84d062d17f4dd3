/*
 * Checks what the specialised exceptions add to the common one: a help address, an error code of
 * the service's own type, and a message built from several constructor arguments. Each also
 * reports its own class name, and the stack is checked through a catch of the base type.
 */
#include "ovExceptions.h"

#include <gtest/gtest.h>

namespace {

[[noreturn]] void RaiseAmoFailure() {
  throw EAmoApiException(401, "Unauthorized", "https://x.amocrm.ru/api/v4/leads");
}

} // namespace

TEST(UserReview, KeepsMessageAndHelpAddress) {
  const EUserReview e("No rows in the period", "https://help.example/periods");
  EXPECT_EQ(e.Message(), "No rows in the period");
  EXPECT_EQ(e.HelpUrl(), "https://help.example/periods");
  EXPECT_EQ(e.ClassName(), "EUserReview");
}

// The query and the fragment are both cut, so tokens carried there stay out of the message. An
// empty address gives the bare text without the leading line breaks.
TEST(AmoApiException, MessageHeadedByTheAddressWithoutItsQuery) {
  struct Case {
    const char* url;
    const char* message;
  } const cases[] = {
      {"", "Bad request"},
      {"https://x.amocrm.ru/api/v4/leads", "\r\nhttps://x.amocrm.ru/api/v4/leads\r\nBad request"},
      {"https://x.amocrm.ru/oauth2/access_token?client_secret=s3cr3t&code=c0de",
       "\r\nhttps://x.amocrm.ru/oauth2/access_token\r\nBad request"},
      {"https://x.amocrm.ru/api/v2/account#token=t0k3n",
       "\r\nhttps://x.amocrm.ru/api/v2/account\r\nBad request"},
  };
  for (const Case& c : cases) {
    const EAmoApiException e(400, "Bad request", c.url);
    EXPECT_EQ(e.Message(), c.message) << c.url;
    EXPECT_EQ(e.Code(), 400);
  }
}

TEST(AmoApiException, WidensTheCodeWithItsSign) {
  // Widening through an unsigned type would give 4294967295 here.
  EXPECT_EQ(EAmoApiException(-1, "x").Code(), int64_t(-1));
  EXPECT_EQ(EAmoApiException(-1, "x").ClassName(), "EAmoApiException");
}

TEST(Bitrix24ApiException, NamesTheMethodAfterTheMessage) {
  const EBitrix24ApiException e("NO_AUTH_FOUND", "Wrong authorization data", "crm.deal.list");
  EXPECT_EQ(e.Message(), "Wrong authorization data method: crm.deal.list");
  EXPECT_EQ(e.Code(), "NO_AUTH_FOUND");
  EXPECT_EQ(e.ClassName(), "EBitrix24ApiException");
}

TEST(AmoApiException, RaisedErrorCarriesTheStackOfItsOrigin) {
  try {
    RaiseAmoFailure();
  } catch (const Exception& e) {
    const QString stack = e.StackTrace();
    EXPECT_TRUE(stack.contains("EAmoApiException::EAmoApiException")) << stack.toStdString();
    EXPECT_TRUE(stack.contains("RaisedErrorCarriesTheStackOfItsOrigin_Test::TestBody"))
        << stack.toStdString();
    // Leaving from the handler means the failure below is reached only if nothing was thrown.
    return;
  }
  FAIL() << "nothing raised";
}
