// The "lock_row" command's payload: the lock parameter is a member of the JSON the server reads,
// and unlocking sends none.

#include <gtest/gtest.h>

#include <memory>

#include "editing/Commands.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "options/OptionRowCommands.h"

namespace {

TEST(LockCommand, ThePayloadIsJsonWithTheLockOnlyWhenLocking) {
  const struct {
    bool lock;
    const char* payload;
  } cases[] = {{true, R"({"lock":1})"}, {false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lock);
    TCustomCommand command;
    command.SetCommandName(QStringLiteral("lock_row"));
    command.SetCommandId(38);
    command.SetParams(TOptionRowCommands::LockParams(c.lock));
    const QString payload = command.GetPayload();
    EXPECT_EQ(payload, QString::fromUtf8(c.payload));
    if (payload.isEmpty()) continue;
    auto parsed = PMake<TJsonValue>();
    ASSERT_TRUE(TJsonParser::Parse(payload, parsed.get())) << payload.toStdString();
    TJsonValue* lock = parsed->FindChild(QStringLiteral("lock"));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetInt64(), 1);
  }
}

}  // namespace
