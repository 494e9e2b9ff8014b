/*
 * Checks the classes that write JSON text and the tree that reads it. The builders and TJsonClass
 * are compared with exact texts, so the order of members, the commas and the escapes all count. A
 * second group of tests parses what was written and expects the original value back, which ties
 * the writers to TJsonParser. The last tests cover reading variables by key and the shared
 * constant value, whose type must not change.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"
#include "platform/PException.h"
#include "support/QtPrinters.h"

TEST(JsonBuilders, DataBuilderOperations) {
  const double day = SafeEncodeDate(2018, 5, 1);
  // Each function fills a fresh builder. The members text holds the expected content without outer
  // braces, and the loop below derives the other forms from it.
  const struct {
    const char* name;
    std::function<void(TJsonDataBuilder&)> build;
    QString members;
  } cases[] = {
      {"fresh builder", [](TJsonDataBuilder&) {}, ""},
      {"raw pairs and an empty raw value",
       [](TJsonDataBuilder& b) {
         // Raw values are written as given, without quotes or a check, so the caller has to pass
         // valid JSON.
         b.AddPair("a", "{\"x\":1}");
         b.AddRaw("b", "2");
         b.AddValue("c", "");
       },
       R"("a":{"x":1},"b":2,"c":)"},
      {"strings are escaped, control characters too",
       [](TJsonDataBuilder& b) { b.AddString("s", QString("say \"hi\"\r\n\\/") + QChar(14)); },
       R"("s":"say \"hi\"\n\\\/\u000e")"},
      {"64-bit numbers, 0 included",
       [](TJsonDataBuilder& b) {
         // The value is 8589934592007, far beyond 32 bits. Zero is written like any other number,
         // unlike a zero date.
         b.AddInt64("id", 4294967296LL * 2000 + 7);
         b.AddInt64("zero", 0);
         b.AddInt64("neg", -5);
       },
       R"("id":8589934592007,"zero":0,"neg":-5)"},
      {"flags: set is 1, cleared is nothing",
       [](TJsonDataBuilder& b) {
         // A cleared flag leaves no member behind, so a reader has to take a missing key as not
         // set.
         b.AddTrue("on");
         b.AddTrue("is_phantom", false);
       },
       R"("on":1)"},
      {"dates between single quotes, zero date nothing",
       [&](TJsonDataBuilder& b) {
         // Date 0 means no date and writes nothing. A whole day is written without a time, and
         // half a day more adds 12:00:00.
         b.AddDate("none", 0);
         b.AddDate("day", day);
         b.AddDate("at", day + 0.5);
       },
       R"("day":'2018-05-01',"at":'2018-05-01 12:00:00')"},
      {"members of another object are merged",
       [](TJsonDataBuilder& b) {
         b.AddInt64("a", 1);
         // The outer braces are taken off and the members are joined with a comma. Blank text and
         // an empty object add nothing, so no stray comma appears.
         b.AddMembers(R"({"b":2,"c":{"d":3}})");
         b.AddMembers("   ");
         b.AddMembers(" {} ");
         b.AddMembers(R"( {"e":4} )");
       },
       R"("a":1,"b":2,"c":{"d":3},"e":4)"},
      {"an array",
       [](TJsonDataBuilder& b) {
         TJsonArrayBuilder rows;
         rows.AddItem(R"({"x":1})");
         // An empty item is left out, together with its comma.
         rows.AddItem("");
         rows.AddItemText("2");
         b.AddArray("rows", rows);
       },
       R"("rows":[{"x":1},2])"},
  };
  for (const auto& c : cases) {
    TJsonDataBuilder builder;
    c.build(builder);
    EXPECT_EQ(builder.GetJson(false), c.members) << c.name;
    EXPECT_EQ(builder.IsEmpty(), c.members.isEmpty()) << c.name;
    // An empty builder gives an empty text in each form, not "{}", so callers can leave the whole
    // part out.
    EXPECT_EQ(builder.GetJson(true), c.members.isEmpty() ? QString() : "{" + c.members + "}")
        << c.name;
    EXPECT_EQ(builder.GetJsonWithKey("k", false),
              c.members.isEmpty() ? QString() : "\"k\":{" + c.members + "}")
        << c.name;
    EXPECT_EQ(builder.GetJsonWithKey("k", true),
              c.members.isEmpty() ? QString() : "{\"k\":{" + c.members + "}}")
        << c.name;
  }
}

TEST(JsonBuilders, EscapedTextsReadBackUnchanged) {
  // No text here contains a carriage return: the builder writes CR LF as a single \n, so such a
  // text would not read back unchanged.
  const QString texts[] = {"plain", "quote \" and \\ backslash", "slash / tab\t",
                           QString("mark") + QChar(14) + QChar(1), "zażółć gęślą jaźń"};
  for (const QString& text : texts) {
    TJsonDataBuilder builder;
    builder.AddString("s", text);
    QString pairs;
    // Appends a bare pair to the text, which is why braces are added before it is parsed.
    TJsonClass::AddStringPair(pairs, "p", text);
    TJsonValue fromBuilder, fromClass;
    ASSERT_TRUE(TJsonParser::Parse(builder.GetJson(true), &fromBuilder)) << text.toStdString();
    ASSERT_TRUE(TJsonParser::Parse("{" + pairs + "}", &fromClass)) << text.toStdString();
    EXPECT_EQ(fromBuilder.GetChildString("s"), text);
    EXPECT_EQ(fromClass.GetChildString("p"), text);
  }
}

// A key is escaped as a value is, whichever writer puts it; a plain key goes as it is.
TEST(JsonBuilders, KeysAreEscapedByEveryWriter) {
  // In the raw strings \t is a backslash and a letter, while the key holds a real tab. The slash
  // in "a/b" stays bare in a key, although AddString writes one in a value as \/.
  const struct {
    QString key;
    QString written;
  } cases[] = {
      {"nazwa", R"("nazwa":)"},
      {"a/b", R"("a/b":)"},
      {"na\"me", R"("na\"me":)"},
      {"c:\\x", R"("c:\\x":)"},
      {QString("tab\tline"), R"("tab\tline":)"},
  };
  for (const auto& c : cases) {
    TJsonDataBuilder builder;
    builder.AddString(c.key, "v");
    EXPECT_EQ(builder.GetJson(false), c.written + R"("v")") << c.key.toStdString();
    EXPECT_EQ(builder.GetJsonWithKey(c.key, false), c.written + "{" + c.written + R"("v"})")
        << c.key.toStdString();
    QString pairs;
    TJsonClass::AddPair(pairs, c.key, "1");
    EXPECT_EQ(pairs, c.written + "1") << c.key.toStdString();
    // Tries a member that holds a text and one that holds an object, as the key must come out the
    // same before both.
    for (bool text : {true, false}) {
      TJsonValue root;
      // A node is made by NewChild and then linked with AddChild on the same parent; the test
      // itself deletes neither.
      TJsonValue* member = root.NewChild(c.key);
      root.AddChild(member);
      TJsonValue* inner = nullptr;
      if (text) {
        member->SetString("v");
      } else {
        inner = member->NewChild("x");
        member->AddChild(inner);
        inner->SetInt64(1);
      }
      EXPECT_EQ(root.GetJson(), "{" + c.written + (text ? R"("v")" : R"({"x":1})") + "}")
          << c.key.toStdString();
    }
  }
}

TEST(JsonBuilders, ArrayBuilderAndJsonClass) {
  TJsonArrayBuilder array;
  EXPECT_TRUE(array.IsEmpty());
  // With no items the text is empty, not "[]", and adding an empty item does not change that.
  // Items go in raw, so a text brings its own quotes.
  EXPECT_EQ(array.GetJson(), "");
  array.AddItem("");
  EXPECT_EQ(array.GetJson(), "");
  array.AddItem("1");
  array.AddItem("\"two\"");
  EXPECT_EQ(array.GetJson(), R"([1,"two"])");

  const struct {
    const char* name;
    std::function<void(QString&)> build;
    QString text;
  } cases[] = {
      {"empty key adds nothing, not even a comma",
       [](QString& t) {
         TJsonClass::AddPair(t, "", "1");
         TJsonClass::AddStringPair(t, "", "x");
         TJsonClass::AddArrayPair(t, "", "1");
       },
       "start"},
      {"raw and string pairs",
       [](QString& t) {
         TJsonClass::AddPair(t, "a", "1");
         TJsonClass::AddRawPair(t, "b", "{}");
         TJsonClass::AddStringPair(t, "c", "x\"y");
       },
       R"(start,"a":1,"b":{},"c":"x\"y")"},
      {"array pair and fragments",
       [](QString& t) {
         TJsonClass::AddArrayPair(t, "l", "1,2");
         TJsonClass::AddText(t, "");
         TJsonClass::AddText(t, "\"f\":0");
       },
       R"(start,"l":[1,2],"f":0)"},
  };
  for (const auto& c : cases) {
    // Starting from a non-empty text makes each separating comma visible.
    QString text = "start";
    c.build(text);
    EXPECT_EQ(text, c.text) << c.name;
  }
  // On an empty text the first pair is written without a leading comma.
  QString empty;
  TJsonClass::AddPair(empty, "a", "1");
  EXPECT_EQ(empty, R"("a":1)");
}

TEST(JsonBuilders, VariableListIsReadByKey) {
  TVariableList variables;
  // Keys are found without regard to case, and a number stored as text is read as 64 bits:
  // 8589934593 would not fit in 32. A missing key gives an empty text.
  variables.SetChildString("user_id", "12");
  variables.SetChildString("id_desktop_menu_pack", "8589934593");
  EXPECT_EQ(variables.GetChildInteger("USER_ID"), 12);
  EXPECT_EQ(variables.GetChildInteger("id_desktop_menu_pack"), 8589934593LL);
  EXPECT_EQ(variables.GetChildString("company_id"), "");
}

TEST(JsonBuilders, ConstantValueRefusesAnotherType) {
  // Both calls return the same object, so a change of its type would be seen by all its users.
  TJsonValueV2* constant = JsonConstValue();
  EXPECT_EQ(constant, JsonConstValue());
  EXPECT_EQ(constant->JsonType(), jtConst);
  // Caught by hand because the message is checked as well as the throw.
  try {
    constant->SetJsonType(1);
    FAIL() << "the constant changed its type";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Próba zmiany wartości pola TJsonValueV2.SetJsonType w stałym jtConst JsonType");
  }
  // The refused change must also leave the type as it was.
  EXPECT_EQ(constant->JsonType(), jtConst);

  TJsonValueV2 value;
  value.SetJsonType(2);
  value.SetFirst(PMake<TJsonValue>());
  value.SetFirst(PMake<TJsonValue>());  // the first one is freed
  value.SetSecond(PMake<TJsonValue>());
  // Once an ordinary value has become jtConst it is locked too, so the guard depends on the type
  // and not on the shared object.
  value.SetJsonType(jtConst);
  EXPECT_THROW(value.SetJsonType(2), Exception);
}
