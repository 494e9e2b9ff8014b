// How nodes keep their texts and keys: values decoded side by side into shared blocks, keys
// kept once per process, members found through an index that must survive every change.

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>
#include <QtCore/QStringDecoder>
#include <QtCore/QThread>
#include <map>
#include <memory>

#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "support/QtPrinters.h"

namespace {

using TNode = std::unique_ptr<TJsonValue>;

TNode Node() { return TNode(PNew<TJsonValue>()); }

// Byte sequences a server text may hold, well formed or not: a byte-order mark, two-, three-
// and four-byte characters, stray continuation bytes, overlong forms, encoded surrogates, cut
// sequences, and escapes.
QByteArray RandomValueBytes(QRandomGenerator& random, int pieces) {
  static const char* const kPieces[] = {
      "a",
      "Zz09 .-:",
      "\xEF\xBB\xBF",
      "\xC3\xA9",
      "\xC5\x82",
      "\xE2\x80\x9E",
      "\xF0\x9F\x98\x80",
      "\x80",
      "\xC0\xAF",
      "\xED\xA0\x80",
      "\xF4\x90\x80\x80",
      "\xE2\x82",
      "\xF0\x9F",
      "\xFF",
      "\xC3",
      "\\n",
      "\\\"",
      "\\\\",
      "\\u0105",
      "\\/",
      "\\q",
  };
  QByteArray bytes;
  for (int i = 0; i < pieces; ++i) bytes += kPieces[random.bounded(int(std::size(kPieces)))];
  return bytes;
}

}  // namespace

TEST(JsonStorage, Utf8ValuesReadAsTheWholeTextWouldBe) {
  // Short values share blocks, long ones have their own; every value of either sort must read
  // as its bytes decoded within the whole text, where a byte-order mark is a character.
  QRandomGenerator random(20240611);
  QByteArray text = "{";
  QList<QByteArray> strings, literals;
  for (int i = 0; i < 3000; ++i) {
    const int pieces = i % 10 == 0 ? 60 + random.bounded(60) : random.bounded(12);
    QByteArray value = RandomValueBytes(random, pieces);
    if (value.endsWith('\\') && !value.endsWith("\\\\")) value += 'x';
    strings.append(value);
    // Literals end at the next comma or brace and take no escapes.
    QByteArray literal = RandomValueBytes(random, pieces).replace('\\', 'x');
    literals.append(literal);
    text += (i ? ",\"s" : "\"s") + QByteArray::number(i) + "\":\"" + value + "\",\"l" +
            QByteArray::number(i) + "\":" + literal;
  }
  text += "}";
  TJsonValue root;
  ASSERT_TRUE(TJsonParser::ParseUtf8(text, &root));
  TJsonValue fromText;
  ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(text), &fromText));
  auto decoded = [](const QByteArray& bytes) -> QString {
    return QStringDecoder(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
        .decode(bytes);
  };
  for (int i = 0; i < strings.size(); ++i) {
    const QString s = "s" + QString::number(i), l = "l" + QString::number(i);
    const QString expected = TJsonParser::Unescape(decoded(strings.at(i)));
    EXPECT_EQ(root.GetChildString(s), expected) << strings.at(i).toHex().constData();
    EXPECT_EQ(root.GetChildString(l), decoded(literals.at(i)))
        << literals.at(i).toHex().constData();
    EXPECT_EQ(root.GetChildString(s), fromText.GetChildString(s));
    EXPECT_EQ(root.GetChildString(l), fromText.GetChildString(l));
  }
}

TEST(JsonStorage, TextsOfEveryLengthReadWhole) {
  // Each parse starts with little room: texts longer than it must still fit.
  for (int length = 0; length <= 300; ++length) {
    const QByteArray value(length, 'x');
    for (const QByteArray& text : {"{\"s\":\"" + value + "\",\"l\":" + value + "}",
                                   "{\"a\":1,\"s\":\"" + value + "\",\"l\":" + value + "}"}) {
      TJsonValue root;
      ASSERT_TRUE(TJsonParser::ParseUtf8(text, &root)) << length;
      EXPECT_EQ(root.GetChildString("s"), QString(length, QChar('x'))) << length;
      EXPECT_EQ(root.GetChildString("l"), QString(length, QChar('x'))) << length;
      TJsonValue fromText;
      ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(text), &fromText)) << length;
      EXPECT_EQ(fromText.GetChildString("s"), QString(length, QChar('x'))) << length;
    }
  }
}

TEST(JsonStorage, TextsOutliveTheirTreeAndStayApart) {
  QByteArray text = "{";
  for (int i = 0; i < 500; ++i)
    text += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":\"v" + QByteArray::number(i) + "\"";
  text += "}";
  QStringList texts;
  std::unique_ptr<QThread> reader;
  {
    TJsonValue root;
    ASSERT_TRUE(TJsonParser::ParseUtf8(text, &root));
    for (int i = 0; i < root.Count(); ++i) texts.append(root.GetItem(i)->GetText());
    // A copy read on another thread while the tree goes away.
    QString shared = root.GetItem(7)->GetText();
    reader.reset(QThread::create([shared] { ASSERT_EQ(shared, "v7"); }));
    reader->start();
  }
  reader->wait();
  ASSERT_EQ(texts.size(), 500);
  for (int i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts.at(i), "v" + QString::number(i));
    // Every text ends with a null where its characters end.
    EXPECT_EQ(texts.at(i).utf16()[texts.at(i).size()], 0);
  }
  // Changing one text leaves its neighbours alone.
  texts[10] += QString(200, QChar('x'));
  texts[11].prepend("before ");
  texts[12].resize(1);
  EXPECT_EQ(texts.at(9), "v9");
  EXPECT_EQ(texts.at(11), "before v11");
  EXPECT_EQ(texts.at(12), "v");
  EXPECT_EQ(texts.at(13), "v13");
  EXPECT_EQ(texts.at(10).size(), 203);
}

TEST(JsonStorage, KeysOfEverySortKeepTheirText) {
  const QString cases[] = {
      "",
      "name",
      "_row_info",
      "8589934593",
      QString(65, QChar('k')),
      QString(64, QChar('k')),
      QString::fromUtf8("zażółć"),
      "Capital",
  };
  for (const QString& key : cases) {
    TNode parent = Node();
    TJsonValue* child = parent->NewChild(key);
    EXPECT_EQ(child->GetKey(), key);
    EXPECT_TRUE(child->KeyEquals(key));
    ASSERT_TRUE(parent->AddChild(child));
    EXPECT_EQ(parent->GetObject()->FindExact(key), child) << key.toStdString();
    TNode clone(parent->Clone());
    ASSERT_EQ(clone->Count(), 1);
    EXPECT_EQ(clone->GetItem(0)->GetKey(), key);
    // A key of another sort replaces it.
    for (const QString& other : cases) {
      TNode node = Node();
      node->SetKey(key);
      node->SetKey(other);
      EXPECT_EQ(node->GetKey(), other);
    }
  }
}

TEST(JsonStorage, KeyFollowsTheCharactersOfRawText) {
  // The same address and size may hold other characters the next time.
  char16_t buffer[] = u"alpha";
  const QString raw = QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 5);
  TNode first = Node();
  first->SetKey(raw);
  buffer[0] = u'A';
  buffer[4] = u'z';
  TNode second = Node();
  second->SetKey(raw);
  EXPECT_EQ(first->GetKey(), "alpha");
  EXPECT_EQ(second->GetKey(), "Alphz");
  // A key its node holds alone (a row id) alike.
  char16_t digits[] = u"12345";
  const QString rawId = QString::fromRawData(reinterpret_cast<const QChar*>(digits), 5);
  TNode row = Node();
  row->SetKey(rawId);
  digits[0] = u'9';
  EXPECT_EQ(row->GetKey(), "12345");
  // A string that is changed after it was used as a key does not change the key.
  QString name = "field";
  TNode third = Node();
  third->SetKey(name);
  name[0] = u'y';
  TNode fourth = Node();
  fourth->SetKey(name);
  EXPECT_EQ(third->GetKey(), "field");
  EXPECT_EQ(fourth->GetKey(), "yield");
}

TEST(JsonStorage, MemberIndexStaysRightForEverySortOfKey) {
  const struct {
    const char* name;
    QString (*key)(int);
    int keys;
  } cases[] = {
      {"names", [](int k) { return "k" + QString::number(k); }, 40},
      {"row ids", [](int k) { return QString::number(8589934592LL + k); }, 40},
      {"row ids, many", [](int k) { return QString::number(8589934592LL + k); }, 3000},
      {"long keys, many", [](int k) { return QString(70, QChar('x')) + QString::number(k); }, 1500},
      {"mixed, many", [](int k) { return k % 2 ? "n" + QString::number(k) : QString::number(k); },
       3000},
  };
  for (const auto& c : cases) {
    TNode root = Node();
    std::map<QString, TJsonValue*> expected;
    QList<TJsonValue*> order;
    QRandomGenerator random(20240612);
    for (int step = 0; step < 12000; ++step) {
      const int action = random.bounded(20);
      const QString key = c.key(random.bounded(c.keys));
      if (action < 14) {
        TJsonValue* child = root->NewChild(key);
        const bool added = root->AddChild(child);
        ASSERT_EQ(added, expected.count(key) == 0) << c.name;
        if (added) {
          expected[key] = child;
          order.append(child);
        } else {
          delete child;
        }
      } else if (action < 18 && !order.isEmpty()) {
        TJsonValue* victim = order.at(random.bounded(int(order.size())));
        expected.erase(victim->GetKey());
        order.removeOne(victim);
        root->Remove(victim);
      } else if (order.size() > 1) {
        const int from = random.bounded(int(order.size())), to = random.bounded(int(order.size()));
        order.move(from, to);
        root->MoveItem(from, to);
      }
    }
    ASSERT_EQ(root->Count(), order.size()) << c.name;
    for (int i = 0; i < order.size(); ++i) ASSERT_EQ(root->GetItem(i), order.at(i)) << c.name;
    for (int k = 0; k < c.keys; ++k) {
      const QString key = c.key(k);
      auto found = expected.find(key);
      ASSERT_EQ(root->GetObject()->FindExact(key),
                found == expected.end() ? nullptr : found->second)
          << c.name << " " << key.toStdString();
    }
  }
}

// A large object whose keys come in ascending order, as a table's row ids do, and then each
// way out of that order: every member stays in place, found by its key, and no key is taken
// twice.
TEST(JsonStorage, MembersAddedInOrderStayFoundWhateverFollows) {
  const auto id = [](int k) { return QString::number(k); };
  // A step after the members in order: add a key, remove or move the member at a place, or
  // look a key up that many times.
  struct TStep {
    char what;
    int a;
    int b;
  };
  const struct {
    const char* name;
    // Room taken before the first member (0: none).
    int room;
    // Keys 0, step, 2 * step, ... of this many members.
    int members;
    int step;
    std::vector<TStep> steps;
  } cases[] = {
      {"in order, nothing after", 0, 600, 1, {}},
      {"room first, in order", 5000, 600, 3, {}},
      {"the last key again", 0, 600, 1, {{'a', 599, 0}, {'a', 600, 0}}},
      {"an early key again", 0, 600, 1, {{'a', 5, 0}, {'a', 601, 0}}},
      {"a key between two members", 0, 600, 2, {{'a', 301, 0}, {'a', 2000, 0}, {'a', 1998, 0}}},
      {"removed, then added again",
       0,
       600,
       1,
       {{'r', 0, 0}, {'r', 598, 0}, {'r', 300, 0}, {'a', 0, 0}, {'a', 300, 0}, {'a', 700, 0}}},
      {"removed, then a key after the last", 0, 600, 1, {{'r', 599, 0}, {'a', 599, 0}}},
      {"moved, then added", 0, 600, 1, {{'m', 0, 599}, {'a', 0, 0}, {'a', 600, 0}, {'a', 10, 0}}},
      {"looked up enough to be indexed, then added",
       0,
       3000,
       1,
       {{'f', 2999, 500}, {'a', 2999, 0}, {'a', 3000, 0}, {'a', 42, 0}}},
      {"every member removed, then added",
       0,
       300,
       1,
       {{'r', 0, 300}, {'a', 5, 0}, {'a', 4, 0}, {'a', 5, 0}}},
  };
  for (const auto& c : cases) {
    TNode root = Node();
    if (c.room) root->GetObject()->Reserve(c.room);
    QList<TJsonValue*> order;
    std::map<QString, TJsonValue*> expected;
    const auto add = [&](int k) {
      TJsonValue* child = root->NewChild(id(k));
      const bool added = root->AddChild(child);
      EXPECT_EQ(added, expected.count(id(k)) == 0) << c.name << " " << k;
      if (!added) {
        delete child;
        return;
      }
      expected[id(k)] = child;
      order.append(child);
    };
    for (int i = 0; i < c.members; ++i) add(i * c.step);
    for (const TStep& step : c.steps) {
      if (step.what == 'a') {
        add(step.a);
      } else if (step.what == 'r') {
        // b: that many members from the place on.
        for (int i = 0; i < qMax(1, step.b); ++i) {
          TJsonValue* victim = order.takeAt(step.a);
          expected.erase(victim->GetKey());
          root->Remove(victim);
        }
      } else if (step.what == 'm') {
        order.move(step.a, step.b);
        root->MoveItem(step.a, step.b);
      } else {
        for (int i = 0; i < step.b; ++i)
          ASSERT_EQ(root->GetObject()->FindExact(id(step.a)), expected[id(step.a)]) << c.name;
      }
    }
    ASSERT_EQ(root->Count(), order.size()) << c.name;
    for (int i = 0; i < order.size(); ++i) ASSERT_EQ(root->GetItem(i), order.at(i)) << c.name;
    // Present keys, and absent ones before, between and after them.
    const int last = c.members * c.step + 1000;
    for (int k = -1; k <= last; ++k) {
      const auto found = expected.find(id(k));
      ASSERT_EQ(root->GetObject()->FindExact(id(k)),
                found == expected.end() ? nullptr : found->second)
          << c.name << " " << k;
    }
    EXPECT_EQ(root->GetObject()->FindExact(QStringLiteral("k")), nullptr) << c.name;
  }
}

TEST(JsonStorage, RoomMadeAheadChangesNothingButRoom) {
  TNode root = Node();
  TJsonValue* first = root->NewChild("a");
  root->AddChild(first);
  for (int room : {0, 1, 3, 13, 300}) {
    root->GetObject()->Reserve(room);
    EXPECT_EQ(root->Count(), 1);
    EXPECT_EQ(root->FindChild("a"), first);
  }
  for (int i = 0; i < 400; ++i) root->AddChild(root->NewChild("m" + QString::number(i)));
  EXPECT_EQ(root->Count(), 401);
  EXPECT_EQ(root->FindChild("m399"), root->GetItem(400));
}

TEST(JsonStorage, NodeThatWasBothObjectAndArrayKeepsBoth) {
  TNode node = Node();
  TJsonValue* member = node->NewChild("m");
  node->AddChild(member);
  TJsonValue* item = node->CreateChild("newrow");
  node->AddItem(item);
  // The kind says which container counts.
  EXPECT_EQ(node->GetKind(), TJsonKind::jkArray);
  EXPECT_EQ(node->GetItem(0), item);
  node->SetKind(TJsonKind::jkObject);
  EXPECT_EQ(node->GetItem(0), member);
  EXPECT_EQ(node->FindChild("m"), member);
  ASSERT_NE(node->FindArray(), nullptr);
  EXPECT_EQ(node->FindArray()->Count(), 1);
  node->Clear();
  EXPECT_EQ(node->Count(), 0);
  EXPECT_EQ(node->FindArray()->Count(), 1);
  // Not owning switches both; freeing the node leaves the children of neither behind.
  node->SetNotOwner(true);
  EXPECT_FALSE(node->GetArray()->OwnsObjects());
  EXPECT_FALSE(node->GetObject()->OwnsObjects());
  node->SetNotOwner(false);
  node->AddChild(node->NewChild("again"));
}
