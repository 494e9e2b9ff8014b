// The layout-row cache of a window: related rows collected in fill passes and read with one
// select per option, the managers' tables searched first, and reported changes applied to
// every window.

#include <memory>

#include "DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/RowCache.h"
#include "datamodel/TableDst.h"
#include "foundation/JsonParser.h"

namespace {

// Options from 10,000,000 up are not held whole: their rows come through the caches.
constexpr qint64 Base = 10000000;

QString Text(TTableRowDstAbs* row, const char* name) {
  TDataDstAbs* value = row ? row->FindValue(QLatin1String(name)) : nullptr;
  return value ? value->GetString() : QStringLiteral("<none>");
}

// A reference whose display text is its related row's "name", looked up as the editing layer's
// references do: through the layout cache of its row's table, else the descriptor.
class TDisplayReference : public TDataDstAbs {
public:
  QString GetDisplayText(const TFormatArgs&) override {
    const qint64 option = GetDefinition() ? GetDefinition()->LookupOptionId : 0;
    TTableRowDstAbs* owner = GetOwnerRow();
    TTableDstAbs* table = owner ? owner->GetTable() : nullptr;
    TCacheLayoutTableAbs* cache = table ? table->GetTableLayoutCache() : nullptr;
    TTableRowDstAbs* related = cache ? cache->GetRow(GetInteger(), option) : nullptr;
    if (!related && !cache && TDataBaseDstAbs::Instance())
      related = TDataBaseDstAbs::Instance()->GetRow(GetInteger(), option);
    return related ? related->GetValueByName(QStringLiteral("name"))->GetString() : QString();
  }
};

class TDisplayReferenceDomain : public TTestDomain {
public:
  TDisplayReferenceDomain() : TTestDomain(vkPlain, dkForeignKey) {}
  TDataDstAbs* CreateData(TDataDefinition* definition) override {
    auto* value = PNew<TDisplayReference>();
    value->SetDefinition(definition);
    return value;
  }
};

class TTestManager : public ILayoutCacheManager {
public:
  TTestManager(qint64 option, TTableDst* table, bool shared = false)
      : Option(option), Table(table), Shared(shared) {}
  qint64 GetCacheOptionId() override { return Option; }
  TTableDst* GetCacheTable() override { return Table; }
  bool HasSharedRows() override { return Shared; }
  void DetachLayoutCache() override { ++Detached; }
  qint64 Option;
  TTableDst* Table;
  bool Shared;
  int Detached = 0;
};

// A chain of options Base, Base+1, ... Base+7: each row's "next" refers to a row of the next
// option, "ref" (shown through the cache) to the first level.
class LayoutRowCacheTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    auto previous = domains.field;
    domains.field = [this, previous](const QString& key) -> TDomainDstAbs* {
      if (key == QLatin1String("77")) return &referenceDomain;
      return previous(key);
    };
    for (qint64 level = 0; level <= 7; ++level) {
      const qint64 option = Base + level;
      AddOption(option, QStringLiteral("poziom%1").arg(level));
      AddField(option * 10 + 1, option, QStringLiteral("name"));
      AddField(option * 10 + 2, option, QStringLiteral("next"), 3,
               QStringLiteral("\"id_sys_option-rel\":%1").arg(option + 1));
      AddField(option * 10 + 3, option, QStringLiteral("ref"), 77,
               QStringLiteral("\"id_sys_option-rel\":%1").arg(Base + 1));
    }
    AddOption(1001, QStringLiteral("trzymana"));
    AddField(100101, 1001, QStringLiteral("name"));
    Load();
    Answer(QStringLiteral(R"({"1":{"id":1,"name":"A1","next":11,"ref":11},)"
                          R"("2":{"id":2,"name":"A2","next":12,"ref":12}})"));
    top = descriptor->GetTable(Base).TakeFetched();
    ASSERT_NE(top, nullptr);
    cache = CreateCacheLayoutTable();
    top->SetTableLayoutCache(cache);
  }
  void TearDown() override {
    RemoveCacheLayoutTable(cache);
    top.reset();
    DescriptorTest::TearDown();
  }

  // The rows of a level, two of them, each referring on to the next level.
  void AnswerLevel(int level) {
    const qint64 first = level * 10 + 1;
    Answer(QStringLiteral(R"({"%1":{"id":%1,"name":"L%1","next":%3},"%2":{"id":%2,"name":"L%2",)"
                          R"("next":%4}})")
               .arg(first)
               .arg(first + 1)
               .arg(first + 10)
               .arg(first + 11));
  }

  TDisplayReferenceDomain referenceDomain;
  std::unique_ptr<TTableDst> top;
  TCacheLayoutTable* cache = nullptr;
};

TEST_F(LayoutRowCacheTest, PathColumnsFillInOneSelectPerLevelAndRunawayChainsStopAfterSixPasses) {
  struct TCase {
    const char* path;
    bool admin;
    int selects;
    bool told;
  } cases[] = {
      {"next.next.name", false, 2, false},
      {"next.next.next.next.next.next.next.name", true, 6, true},
      {"next.next.next.next.next.next.next.name", false, 6, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    SetAdmin(c.admin);
    cache->RenewRowCache();
    TGridData grid;
    auto column = PMake<TGridColumnString>();
    column->Name = QLatin1String(c.path);
    column->ColumnType = 7;
    grid.AddColumn(std::move(column));
    for (int level = 1; level <= c.selects; ++level) AnswerLevel(level);
    if (c.told)
      dialogs.Expect(QStringLiteral("Budowanie cache - zapętlenie powyżej 5 poziomu. "
                                    "(FillRelatedGridDataFromColumns) "),
                     TModalResult::Ok);
    const int before = Requests();
    TCacheLayoutTable::FillRelatedGridDataFromColumns(&grid, top.get(), cache);
    EXPECT_EQ(Requests(), before + c.selects);
    EXPECT_TRUE(Order().contains(QStringLiteral("\"where\":\"id in (%1,%2)\"")
                                     .arg(c.selects * 10 + 1)
                                     .arg(c.selects * 10 + 2)))
        << Order().toStdString();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_FALSE(IsCollectingRowIds());
  }
  // Outside a fill the rows read are found without a request.
  const int before = Requests();
  EXPECT_EQ(top->FindRowById(1)->GetValueByPath(QStringLiteral("next.next.name"))->GetString(),
            QStringLiteral("L21"));
  EXPECT_EQ(Requests(), before);
}

TEST_F(LayoutRowCacheTest, OnePassFillsReadWhatTheValuesMissedOnce) {
  // A row through this window's cache.
  const int start = Requests();
  AnswerLevel(1);
  TCacheLayoutTable::FillRowDisplayStrings(top->FindRowById(1), cache);
  EXPECT_EQ(Requests(), start + 1);
  EXPECT_TRUE(Order().contains(QStringLiteral("\"where\":\"id in (11)\"")))
      << Order().toStdString();
  TCacheLayoutTable::FillRowDisplayStrings(top->FindRowById(1), cache);
  EXPECT_EQ(Requests(), start + 1);
  EXPECT_EQ(top->FindRowById(1)->FindValue(QStringLiteral("ref"))->GetDisplayText(),
            QStringLiteral("L11"));

  // The foreign keys of a grid's lines: both rows in one select (row 11 is cached already).
  cache->RenewRowCache();
  TGridData grid;
  auto column = PMake<TGridColumnString>();
  column->Name = QStringLiteral("ref");
  grid.AddColumn(std::move(column));
  grid.AddRow(top->FindRowById(1));
  grid.AddRow(top->FindRowById(2));
  AnswerLevel(1);
  TCacheLayoutTable::FillOutsideDataAsDisplayString(&grid, cache);
  EXPECT_EQ(Requests(), start + 2);
  EXPECT_TRUE(Order().contains(QStringLiteral("\"where\":\"id in (11,12)\"")))
      << Order().toStdString();
  TCacheLayoutTable::FillOutsideDataAsDisplayString(&grid, cache);
  EXPECT_EQ(Requests(), start + 2);

  // Without a cache the global row cache collects.
  top->SetTableLayoutCache(nullptr);
  Answer(QStringLiteral(R"({"12":{"id":12,"name":"G12"}})"));
  TCacheLayoutTable::FillValueDisplayString(top->FindRowById(2)->FindValue(QStringLiteral("ref")),
                                            nullptr);
  EXPECT_EQ(Requests(), start + 3);
  EXPECT_NE(descriptor->GetGlobalRowCache()->FindRow(12, Base + 1), nullptr);
  EXPECT_FALSE(IsCollectingRowIds());
}

// The walk over a grid's references reads a row kept as text whole only where one of the grid's
// columns may show a reference through a path; a plain reference column reads its member's text
// alone. What it reads, and what it leaves, reads back as the text came.
TEST_F(LayoutRowCacheTest, TheReferenceWalkLeavesRowsWithoutReferenceColumnsAsText) {
  const QByteArray answer =
      R"({"1":{"id":1,"name":"Zażółć \"gęślą\" jaźń\\n\u0041","next":11,"ref":11},)"
      R"("2":{"id":2,"name":"Ósma\tzmiana","ref":12}})";
  struct TCase {
    const char* name;
    QStringList columns;
    bool read;
    int selects;
  } cases[] = {
      {"no reference column", {QStringLiteral("name"), QStringLiteral("NAME")}, false, 0},
      {"a name no field has", {QStringLiteral("brak")}, false, 0},
      {"a member never kept as text", {QStringLiteral("_sys_row_status")}, false, 0},
      {"a reference column", {QStringLiteral("name"), QStringLiteral("ref")}, false, 1},
      {"a path through a reference", {QStringLiteral("next.name")}, true, 1},
      {"the id", {QStringLiteral("id")}, false, 0},
      {"the id before a reference column", {QStringLiteral("id"), QStringLiteral("ref")}, false, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    cache->RenewRowCache();
    TTableDst kept, atOnce;
    kept.SetSysOption(descriptor->GetSysOption(Base));
    atOnce.SetSysOption(descriptor->GetSysOption(Base));
    ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &kept));
    ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), &atOnce));
    kept.SetTableLayoutCache(cache);
    TGridData grid;
    for (const QString& name : c.columns) {
      auto column = PMake<TGridColumnString>();
      column->Name = name;
      grid.AddColumn(std::move(column));
    }
    grid.AddRow(kept.FindRowById(1));
    grid.AddRow(kept.FindRowById(2));
    ASSERT_TRUE(kept.FindRowById(1)->HasDeferredMembers());
    const int before = Requests();
    if (c.selects > 0) AnswerLevel(1);
    TCacheLayoutTable::FillOutsideDataAsDisplayString(&grid, cache);
    EXPECT_EQ(Requests(), before + c.selects);
    for (qint64 id : {1, 2}) {
      // The id's field is no reference: its value, due on a row kept as text, is not made.
      EXPECT_TRUE(kept.FindRowById(id)->HasIdValue()) << id;
      EXPECT_EQ(kept.FindRowById(id)->FindIdValue() != nullptr, c.read) << id;
      EXPECT_EQ(kept.FindRowById(id)->HasDeferredMembers(), !c.read) << id;
      EXPECT_EQ(Text(kept.FindRowById(id), "name"), Text(atOnce.FindRowById(id), "name")) << id;
      EXPECT_EQ(kept.FindRowById(id)->GetJson(), atOnce.FindRowById(id)->GetJson()) << id;
    }
    EXPECT_EQ(Text(kept.FindRowById(1), "name"), QStringLiteral("Zażółć \"gęślą\" jaźń\\nA"));
    EXPECT_FALSE(IsCollectingRowIds());
  }
}

// Rows kept as text ask for the same related rows, in one select, and show the same texts as the
// rows read at once: escapes, Polish letters, nulls, absent members, keys twice or in capitals,
// huge and quoted ids, a row without its id member.
TEST_F(LayoutRowCacheTest, TheReferenceWalkOverRowsKeptAsTextAsksAndShowsAsRowsReadAtOnce) {
  const QByteArray answer =
      R"({"1":{"id":1,"name":"Zażółć \"gęślą\" jaźń\\n\u0041","next":11,"ref":11},)"
      R"("2":{"id":2,"name":null,"ref":null,"next":null},)"
      R"("3":{"id":3},)"
      R"("4":{"id":4,"ref":12,"next":21,"ref":13,"next":22},)"
      R"("5":{"ID":5,"REF":14,"Next":23},)"
      R"("6":{"id":6,"ref":"15","next":"24"},)"
      R"("7":{"id":7,"ref":9007199254740993,"next":-1},)"
      R"("8":{"id":8,"ref":11,"next":11,"name":"\u017b\t\"x\""},)"
      R"("9":{"id":9,"ref":"","next":0},)"
      R"("10":{"ref":16,"next":12}})";
  const QString related = QStringLiteral(
      R"({"11":{"id":11,"name":"Łódź \"11\""},"12":{"id":12,"name":"L12"},)"
      R"("13":{"id":13,"name":"L\\13"},"14":{"id":14,"name":"ĘĄ14"},"15":{"id":15,"name":"L15"},)"
      R"("16":{"id":16,"name":"L16"},"21":{"id":21,"name":"L21"},"22":{"id":22,"name":"L22"},)"
      R"("23":{"id":23,"name":"L23"},"24":{"id":24,"name":"L24"}})");
  const QStringList names = {QStringLiteral("name"), QStringLiteral("ref"), QStringLiteral("Next"),
                             QStringLiteral("id")};
  struct TRead {
    int selects = 0;
    QStringList orders;
    QStringList texts;
  };
  const auto fill = [&](bool keep) {
    cache->RenewRowCache();
    TTableDst table;
    table.SetSysOption(descriptor->GetSysOption(Base));
    EXPECT_TRUE(keep ? TJsonParser::ParseUtf8(answer, &table)
                     : TJsonParser::Parse(QString::fromUtf8(answer), &table));
    table.SetTableLayoutCache(cache);
    TGridData grid;
    for (const QString& name : names) {
      auto column = PMake<TGridColumnString>();
      column->Name = name;
      grid.AddColumn(std::move(column));
    }
    for (int r = 0; r < table.GetRowCount(); ++r) grid.AddRow(table.GetRow(r));
    if (keep) {
      EXPECT_TRUE(table.GetRow(0)->HasDeferredMembers());
    }
    Answer(related);
    TRead read;
    const int before = Requests();
    TCacheLayoutTable::FillOutsideDataAsDisplayString(&grid, cache);
    read.selects = Requests() - before;
    for (int i = before; i < Requests(); ++i) read.orders << Order(i);
    // What the lines show afterwards, found without a request.
    const int shown = Requests();
    for (int r = 0; r < grid.GetRowCount(); ++r)
      for (int c = 0; c < grid.GetColumnList()->GetCount(); ++c) {
        TDataDstAbs* value = grid.GetRow(r)->GetValueForColumn(grid.GetColumnList()->GetColumn(c));
        read.texts << (value ? value->GetDisplayText() : QStringLiteral("<none>"));
      }
    EXPECT_EQ(Requests(), shown);
    for (int r = 0; r < table.GetRowCount(); ++r) read.texts << table.GetRow(r)->GetJson();
    EXPECT_FALSE(IsCollectingRowIds());
    return read;
  };
  const TRead atOnce = fill(false);
  const TRead kept = fill(true);
  EXPECT_EQ(atOnce.selects, 1);
  EXPECT_EQ(kept.selects, atOnce.selects);
  EXPECT_EQ(kept.orders, atOnce.orders);
  EXPECT_EQ(kept.texts, atOnce.texts);
  EXPECT_TRUE(atOnce.texts.contains(QStringLiteral("Łódź \"11\"")))
      << atOnce.texts.join(u'|').toStdString();
}

TEST_F(LayoutRowCacheTest, LookUpsAskTheManagersTablesFirstAndNeverTheServer) {
  // Outside a fill a miss registers nothing and sends nothing.
  EXPECT_EQ(cache->GetRow(11, Base + 1), nullptr);
  EXPECT_FALSE(cache->HasPendingRows());
  EXPECT_EQ(cache->GetRow(0, Base + 1), nullptr);
  EXPECT_EQ(cache->GetRow(11, 0), nullptr);
  EXPECT_EQ(Requests(), 7);

  TTestManager other(Base + 2, top.get());
  TTestManager manager(Base, top.get());
  cache->RegisterManager(&other);
  cache->RegisterManager(&manager);
  EXPECT_EQ(cache->GetRow(2, Base), top->FindRowById(2));
  EXPECT_EQ(cache->GetRow(2, Base + 2), top->FindRowById(2));
  cache->UnregisterManager(&other);
  EXPECT_EQ(cache->GetRow(2, Base + 2), nullptr);

  // An option held whole answers through the descriptor.
  Answer(QStringLiteral(R"({"4":{"id":4,"name":"K4"}})"));
  EXPECT_EQ(Text(cache->GetRow(4, 1001), "name"), QStringLiteral("K4"));
  cache->UnregisterManager(&manager);
}

TEST_F(LayoutRowCacheTest, OlderRowCachesStayForTwoRenewalsAndManagersAreDetachedAtTheEnd) {
  AnswerLevel(1);
  cache->GetRowCache()->SelectIds(QStringLiteral("11"), Base + 1);
  TTableRowDstAbs* shown = cache->GetRowCache()->FindRow(11, Base + 1);
  ASSERT_NE(shown, nullptr);
  cache->RenewRowCache();
  cache->RenewRowCache();
  // Still alive: a window may show it.
  EXPECT_EQ(Text(shown, "name"), QStringLiteral("L11"));
  EXPECT_EQ(cache->GetRow(11, Base + 1), nullptr);
  cache->RenewRowCache();
  EXPECT_EQ(cache->GetOlderRowCacheCount(), 2);

  TTestManager first(Base, top.get());
  TTestManager second(Base + 1, nullptr);
  TCacheLayoutTable* window = CreateCacheLayoutTable();
  window->RegisterManager(&first);
  window->RegisterManager(&second);
  window->RegisterManager(&first);
  const int count = GetCacheLayoutTables().Count();
  RemoveCacheLayoutTable(window);
  EXPECT_EQ(GetCacheLayoutTables().Count(), count - 1);
  EXPECT_EQ(first.Detached, 1);
  EXPECT_EQ(second.Detached, 1);
}

TEST_F(LayoutRowCacheTest, ReportedRowsReachEveryWindowTheirRowCachesAndTheKeptTables) {
  // The window shows the top rows through a manager and holds row 11 in its row cache.
  TTestManager manager(Base, top.get());
  cache->RegisterManager(&manager);
  AnswerLevel(1);
  cache->GetRowCache()->SelectIds(QStringLiteral("11"), Base + 1);
  TTableRowDstAbs* top1 = top->FindRowById(1);
  TTableRowDstAbs* cached = cache->GetRowCache()->FindRow(11, Base + 1);

  // Zeros only: nothing is sent.
  const int start = Requests();
  TCacheLayoutTable::RefreshRows({0}, 1, nullptr, Base);
  TCacheLayoutTable::RefreshRows({}, 1, nullptr, Base);
  EXPECT_EQ(Requests(), start);

  Answer(QStringLiteral(R"({"1":{"id":1,"name":"A1b","next":11}})"));
  TCacheLayoutTable::RefreshRows({1, 0, 3}, 1, nullptr, Base);
  EXPECT_EQ(Requests(), start + 1);
  EXPECT_TRUE(Order().contains(QStringLiteral("\"where\":\"id in (1,3)\"")))
      << Order().toStdString();
  EXPECT_EQ(top->FindRowById(1), top1);
  EXPECT_EQ(Text(top1, "name"), QStringLiteral("A1b"));

  // A silent change leaves windows without shared rows alone; the row cache takes it.
  struct TCase {
    int changeType;
    bool shared;
    const char* topName;
  } cases[] = {{2, false, "A1b"}, {2, true, "A1c"}};
  for (const TCase& c : cases) {
    manager.Shared = c.shared;
    auto row = PMake<TJsonValue>();
    TJsonParser::Parse(QStringLiteral(R"({"id":1,"name":"A1c"})"), row.get());
    TCacheLayoutTable::RefreshCachedRow(row.get(), c.changeType, Base);
    EXPECT_EQ(Text(top1, "name"), QLatin1String(c.topName));
  }
  auto row = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"id":11,"name":"L11b"})"), row.get());
  TCacheLayoutTable::RefreshCachedRow(row.get(), 1, Base + 1);
  EXPECT_EQ(Text(cached, "name"), QStringLiteral("L11b"));

  // An option held whole: the descriptor's kept table.
  Answer(QStringLiteral(R"({"4":{"id":4,"name":"K4"}})"));
  TTableDst* kept = descriptor->GetTable(1001).get();
  TTableRowDstAbs* keptRow = kept->FindRowById(4);
  row = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"id":4,"name":"K4b"})"), row.get());
  TCacheLayoutTable::RefreshCachedRow(row.get(), 1, 1001);
  EXPECT_EQ(kept->FindRowById(4), keptRow);
  EXPECT_EQ(Text(keptRow, "name"), QStringLiteral("K4b"));
  cache->UnregisterManager(&manager);
}

}  // namespace
