// Signing in to the demo server as the login dialog does: the company list it offers and the
// LOGIN whose success becomes the login state.

#include <gtest/gtest.h>

#include <memory>

#include "DemoSession.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "serverlink/Links.h"
#include "serverlink/LoginExchange.h"
#include "serverlink/PortSender.h"

namespace {

// Each test gets its own demo server and a link made by hand, without a sign-in. The link and a
// fresh variable list take the place of the program-wide ones, so the tests can read from the
// fixture what a login wrote. The tests then fetch the company list or sign in over that link.
class LoginEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    QString reason;
    ASSERT_TRUE(session.Start(reason)) << reason.toStdString();
    link = TPortSender::Create();
    SetMainPortSender(link.get());
    savedVariables = GetVariableList();
    SetVariableList(variables.get());
  }
  void TearDown() override {
    // The global pointer is cleared before the link it points to is freed.
    SetMainPortSender(nullptr);
    link.reset();
    SetVariableList(savedVariables);
    // A successful login leaves its name, password and session number in global state, which would
    // reach the next test.
    SetLoginCredentials(QString(), QString());
    SetSessionId(0);
  }

  TDemoSession session;
  std::unique_ptr<TPortSender> link;
  std::unique_ptr<TVariableList> variables{PNew<TVariableList>()};
  TVariableList* savedVariables = nullptr;
};

TEST_F(LoginEndToEnd, TheDemoCompanyIsOfferedAfterTheOrdinaryOne) {
  std::unique_ptr<TAnswer> answer = FetchCompanyList(*link);
  EXPECT_EQ(GetPlatformState(), TPlatformState::psServer);
  TCompanyList companies;
  companies.Fill(answer->FindChild(QStringLiteral("db_list")), {});
  ASSERT_EQ(companies.Entries().size(), 2);
  // The order is part of what is checked: 1002 comes first, and 1001, the entry flagged as demo
  // below, follows it.
  EXPECT_EQ(companies.Entries().at(0).number, QStringLiteral("1002"));
  EXPECT_TRUE(companies.Entries().at(0).itemHasNumber);
  EXPECT_EQ(companies.Entries().at(1).number, QStringLiteral("1001"));
  EXPECT_FALSE(companies.Entries().at(1).itemHasNumber);
  const TJsonValue* demo = FindDbEntry(answer.get(), 1001);
  ASSERT_NE(demo, nullptr);
  EXPECT_TRUE(demo->GetChildBoolean(QStringLiteral("demo")));
  // An unknown number and a missing answer both give null, so callers need only one check.
  EXPECT_EQ(FindDbEntry(answer.get(), 1003), nullptr);
  EXPECT_EQ(FindDbEntry(nullptr, 1001), nullptr);
}

TEST_F(LoginEndToEnd, ARefusedLoginKeepsNothingAndTheNextOneSignsIn) {
  QString name, message;
  EXPECT_FALSE(SignIn(*link, QStringLiteral("1002"), QStringLiteral("admin"), QStringLiteral("zle"),
                      name, message));
  EXPECT_FALSE(message.isEmpty());
  // A refusal must leave both the credentials and the variable list empty, not just return false.
  EXPECT_EQ(GetLoginName(), QString());
  EXPECT_EQ(variables->GetChildString(QStringLiteral("user_id")), QString());

  // Uses the same link as the refused attempt, so a refusal must not spoil it for the next login.
  ASSERT_TRUE(SignIn(*link, QStringLiteral("1002"), QStringLiteral("admin"),
                     QStringLiteral("admin"), name, message))
      << message.toStdString();
  EXPECT_EQ(name, QStringLiteral("Velmora Demo Sp. z o.o. (pełny dostęp)"));
  EXPECT_EQ(GetLoginName(), QStringLiteral("admin"));
  EXPECT_EQ(GetLoginPassword(), QStringLiteral("admin"));
  EXPECT_NE(GetSessionId(), 0);
  EXPECT_FALSE(variables->GetChildString(QStringLiteral("user_id")).isEmpty());
  EXPECT_FALSE(variables->GetChildString(QStringLiteral("company_id")).isEmpty());
}

}  // namespace
