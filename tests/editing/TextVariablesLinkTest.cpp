// Text variables that ask the descriptor and the server, against a scripted peer.
#include <memory>

#include "EditingTestSupport.h"
#include "datamodel/ScriptRequests.h"
#include "editing/ParserTextVariable.h"
#include "editing/TextValues.h"

namespace {

// Runs the expansion through the real descriptor with the two system tables it looks things up in:
// scripts by name and captions by name.
class TextVariablesLinkTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    AddOption(14, QStringLiteral("sys_script"), 31, 376);
    AddField(1401, 14, QStringLiteral("script_name"));
    AddOption(27, QStringLiteral("sys_caption"), 31, 376);
    AddField(2701, 27, QStringLiteral("name"));
    AddField(2702, 27, QStringLiteral("caption"));
    Load();
    // The result cache is static and outlasts a test, so it is emptied on both sides; a kept
    // result would leave a scripted answer unused.
    TScriptRequests::ClearResultCache();
  }
  void TearDown() override {
    TScriptRequests::ClearResultCache();
    DescriptorTest::TearDown();
  }
  QString LastFrame() const { return peer.Frames().last().json; }
};

TEST_F(TextVariablesLinkTest, CaptionsComeFromTheCaptionTableAndScriptArgumentsReachTheServer) {
  Answer(QStringLiteral(R"({"1":{"id":1,"name":"close","caption":"Zamknij"}})"));
  EXPECT_EQ(TParserTextVariable::ExpandText(QStringLiteral("[<?$text.close?>]"),
                                            TDataTextType::dttDisplay, 0),
            "[Zamknij]");

  // The order of these answers matters: the first turns the name "saldo" into id 7, the second is
  // the result of running that script.
  Answer(QStringLiteral(R"({"7":{"id":7,"script_name":"saldo"}})"));
  Answer(QStringLiteral(R"({"success":1,"result":"120,00"})"));
  auto row = MakeRow();
  AddValue<TStringData>(row.get(), "number", "FV/\"1\"");
  TTextVariableContext context;
  context.ActRow = row.get();
  EXPECT_EQ(TParserTextVariable::ExpandTextVariables(
                QStringLiteral("Saldo: <?$script.saldo($actrow.number, 'x')?>"), context),
            "Saldo: 120,00");
  // The argument loses its closing double quote; the inner one is escaped.
  const QString sent = LastFrame();
  // Besides the quotes, the slash is escaped too, giving FV\/\"1, while single quotes are ordinary
  // characters and stay in param1. The id is the one found by name.
  EXPECT_TRUE(sent.contains(QStringLiteral(
      R"("id":"7","user_data":{"script_params":{"param0":"FV\/\"1","param1":"'x'"}})")))
      << sent.toStdString();
}

}  // namespace
