// The field domains as the registry hands them out: value class, editors asked for, column kind
// and widths, capabilities.
#include <typeinfo>
#include <vector>

#include "EditingTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"

namespace {

// Writes down every editor asked for; makes none.
class TRecordingEditors : public IEditComponents {
public:
  // Leaves an "E" entry, so an editor made from scratch can be told from one asked for through
  // PutEditor. The null result means the domain gets no component back and has to carry on without
  // one.
  IDataEditComponent* CreateEditor(const TEditorRequest& request, TPComponent*) override {
    Asked.append(Describe(request, "E"));
    return nullptr;
  }
  // Same record with a "P" prefix. Both methods append to one list, so the order of the requests
  // is kept as well as their content.
  IDataEditComponent* PutEditor(const TEditorRequest& request, TPObject*) override {
    Asked.append(Describe(request, "P"));
    return nullptr;
  }
  // Builds the text the cases compare: prefix, numeric kind, then the mode if it is not 0, then
  // the read-only mark. The order is fixed, so a read-only request in mode 7 ends in " mode 7
  // read-only" and the expected text must be spelt the same way. A request that lost its mode
  // shows no mode at all.
  static QString Describe(const TEditorRequest& request, const char* how) {
    QString text = QLatin1String(how) + QString::number(static_cast<int>(request.Kind));
    if (request.Mode != 0) text += QStringLiteral(" mode %1").arg(request.Mode);
    if (request.ReadOnly) text += QStringLiteral(" read-only");
    return text;
  }
  QStringList Asked;
};

// Notes which filter editor a domain asks for and makes none. Kinds are kept as plain ints so that
// the whole list can be compared with a std::vector<int>.
class TRecordingFilters : public IColumnFilterEditors {
public:
  TPComponent* CreateFilterEditor(TColumnFilterKind kind) override {
    Asked.push_back(static_cast<int>(kind));
    return nullptr;
  }
  std::vector<int> Asked;
};

// Runs the real domain registries against recorders in place of the user interface, so a test sees
// what a domain asks for without any widget being made.
class DomainsTest : public DataModelTest {
protected:
  // The base set-up comes first because the lines below change members that come from it. The
  // lookup reads `registries` at the time of each call, so a domain set later is found too. The
  // recorders are installed by address and stay members of the fixture.
  void SetUp() override {
    DataModelTest::SetUp();
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    standIns.Install<IEditComponents>(&editors);
    standIns.Install<IColumnFilterEditors>(&filters);
  }
  TDomainRegistries registries;
  TRecordingEditors editors;
  TRecordingFilters filters;
};

// Gives the text Describe writes for a CreateEditor request. `extra` has to start with its own
// space: with " mode 7" the result is "E", the number of the kind, then " mode 7".
QString E(TEditorKind kind, const char* extra = "") {
  return QStringLiteral("E%1").arg(static_cast<int>(kind)) + QLatin1String(extra);
}
// The counterpart of E for requests that go through PutEditor.
QString P(TEditorKind kind, const char* extra = "") {
  return QStringLiteral("P%1").arg(static_cast<int>(kind)) + QLatin1String(extra);
}

// Turns the dynamic type of a column into a word that reads well in a failed check. The first cast
// that succeeds wins, so a column class derived from another one in this chain must be tested
// before its base. A null column gives "none".
const char* ColumnClass(IGridColumn* column) {
  if (dynamic_cast<TGridColumnInteger*>(column)) return "integer";
  if (dynamic_cast<TGridColumnCurrency*>(column)) return "currency";
  if (dynamic_cast<TGridColumnDate*>(column)) return "date";
  if (dynamic_cast<TGridColumnBoolean*>(column)) return "boolean";
  if (dynamic_cast<TGridColumnTimeDuration*>(column)) return "duration";
  if (dynamic_cast<TGridColumnString*>(column)) return "string";
  return "none";
}

// One row of the table below: a domain key and what is expected of that domain. The fields are
// filled by position, so a new field must be added at the same place in each row.
struct DomainCase {
  const char* id;
  // A reference is enough here, because the object typeid refers to lives until the program ends.
  const std::type_info& value;
  // Editors asked for by GetComponentEdit then PutComponentEdit (mode 7 passed to both).
  QStringList editors;
  // One of the words ColumnClass returns.
  const char* column;
  // Width of a column made by GetGridColumn. It is kept apart from putWidth because the two ways
  // of making a column can differ: domain 109 gives 150 here and 250 through PutGridColumn.
  int getWidth;
  int putWidth;
  // True when the column takes the name passed last to PutGridColumn, false when it keeps the
  // qualified field name. Domains 190 and 310 go by neither, see ownName in the loop.
  bool takesName;
  // Summable, alignment (1 left, 3 right), listed, adjust kind, column filter kind.
  bool summable;
  int alignment;
  bool listed;
  int adjust;
  // cfNone stands for no request at all, not for a request of that kind.
  TColumnFilterKind filter;
};

// Takes each domain through the same steps: make a value, ask for editors both ways, make a column
// both ways, then read its fixed answers. One loop over a table keeps the domains comparable, and
// a new domain needs just a new row.
TEST_F(DomainsTest, EachDomainMakesItsValueEditorsColumnAndAnswers) {
  using K = TEditorKind;
  using F = TColumnFilterKind;
  // The width a string column has before any domain touches it. Domain 310 is expected to leave it
  // so in GetGridColumn, and reading it here keeps that row right if the default changes.
  const int base = PMake<TGridColumnString>()->GetWidth();
  // Some rows break the usual pattern of one E and one P request in mode 7. Domain 9 passes no
  // mode on, domain 18 asks for nothing through GetComponentEdit, domain 246 asks for two editors
  // in PutComponentEdit, text before colour, and domain 236 asks for a read-only combo box. Key
  // 9999 repeats the expectations of key 0, as an unknown key falls back to the default domain.
  const DomainCase cases[] = {
      {"0",
       typeid(TDefaultData),
       {E(K::ekText, " mode 7"), P(K::ekText, " mode 7")},
       "string",
       150,
       150,
       false,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"1",
       typeid(TStringData),
       {E(K::ekText, " mode 7"), P(K::ekText, " mode 7")},
       "string",
       200,
       200,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"2",
       typeid(TIDData),
       {E(K::ekIntNumber, " mode 7"), P(K::ekIntNumber, " mode 7")},
       "integer",
       70,
       70,
       true,
       false,
       1,
       false,
       1,
       F::cfNone},
      {"3",
       typeid(TIDFKActionData),
       {E(K::ekSelect, " mode 7"), P(K::ekSelect, " mode 7")},
       "string",
       150,
       150,
       true,
       false,
       1,
       true,
       1,
       F::cfDictionary},
      {"4",
       typeid(TBooleanData),
       {E(K::ekBoolean, " mode 7"), P(K::ekBoolean, " mode 7")},
       "boolean",
       70,
       70,
       false,
       false,
       1,
       true,
       1,
       F::cfBoolean},
      {"7",
       typeid(TMemoData),
       {E(K::ekMemo, " mode 7"), P(K::ekMemo, " mode 7")},
       "string",
       200,
       200,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"8",
       typeid(TIntegerData),
       {E(K::ekIntNumber, " mode 7"), P(K::ekIntNumber, " mode 7")},
       "integer",
       70,
       70,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"9",
       typeid(TIDFKSysConstData),
       {E(K::ekSelectConstList), P(K::ekSelectConstList)},
       "string",
       150,
       150,
       true,
       false,
       1,
       true,
       1,
       F::cfDictionary},
      {"10",
       typeid(TDateTimeData),
       {E(K::ekDate, " mode 7"), P(K::ekDate, " mode 7")},
       "date",
       80,
       80,
       true,
       false,
       3,
       true,
       1,
       F::cfDate},
      {"11",
       typeid(TDateTimeData),
       {E(K::ekDateTime, " mode 7"), P(K::ekDateTime, " mode 7")},
       "date",
       80,
       80,
       true,
       false,
       3,
       true,
       1,
       F::cfNone},
      {"12",
       typeid(TCurrencyData),
       {E(K::ekNumber, " mode 7"), P(K::ekNumber, " mode 7")},
       "currency",
       80,
       80,
       true,
       true,
       3,
       true,
       2,
       F::cfCurrency},
      {"13",
       typeid(TOrderNumberData),
       {E(K::ekIntNumber, " mode 7"), P(K::ekIntNumber, " mode 7")},
       "integer",
       70,
       70,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"14",
       typeid(TBooleanData),
       {E(K::ekBoolean, " mode 7"), P(K::ekBoolean, " mode 7")},
       "boolean",
       70,
       70,
       false,
       false,
       1,
       true,
       1,
       F::cfBoolean},
      {"17",
       typeid(TStringData),
       {E(K::ekNameText, " mode 7"), P(K::ekNameText, " mode 7")},
       "string",
       200,
       200,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"18",
       typeid(TParamData),
       {P(K::ekMemo, " mode 7")},
       "string",
       150,
       150,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"21",
       typeid(TPasswordData),
       {E(K::ekPasswordText, " mode 7"), P(K::ekPasswordText, " mode 7")},
       "string",
       200,
       200,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"36",
       typeid(TIDFKActionData),
       {E(K::ekSelect, " mode 7"), P(K::ekSelect, " mode 7")},
       "string",
       150,
       150,
       true,
       false,
       1,
       true,
       1,
       F::cfDictionary},
      {"82",
       typeid(TCurrencyData),
       {E(K::ekNumber, " mode 7"), P(K::ekNumber, " mode 7")},
       "currency",
       80,
       80,
       true,
       false,
       3,
       true,
       2,
       F::cfCurrency},
      {"98",
       typeid(TNIPData),
       {E(K::ekText, " mode 7"), P(K::ekText, " mode 7")},
       "string",
       200,
       200,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"109",
       typeid(TFreeRowData),
       {E(K::ekFreeRow, " mode 7"), P(K::ekFreeRow, " mode 7")},
       "string",
       150,
       250,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"161",
       typeid(TTimeDurationData),
       {E(K::ekTimeDuration, " mode 7"), P(K::ekTimeDuration, " mode 7")},
       "duration",
       30,
       30,
       true,
       true,
       1,
       true,
       1,
       F::cfNone},
      {"162",
       typeid(TChoiceData),
       {E(K::ekComboBox, " mode 7"), P(K::ekComboBox, " mode 7")},
       "string",
       150,
       150,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"165",
       typeid(TMonthYearData),
       {E(K::ekMonthYear, " mode 7"), P(K::ekMonthYear, " mode 7")},
       "string",
       150,
       150,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"190",
       typeid(TJsonData),
       {E(K::ekMemo, " mode 7"), P(K::ekMemo, " mode 7")},
       "string",
       150,
       150,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"192",
       typeid(TBankAccountData),
       {E(K::ekText, " mode 7"), P(K::ekText, " mode 7")},
       "string",
       200,
       200,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"193",
       typeid(TPESELData),
       {E(K::ekText, " mode 7"), P(K::ekText, " mode 7")},
       "string",
       200,
       200,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"217",
       typeid(TEmailData),
       {E(K::ekText, " mode 7"), P(K::ekText, " mode 7")},
       "string",
       200,
       200,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"236",
       typeid(TTriValueData),
       {E(K::ekComboBox, " mode 7 read-only"), P(K::ekComboBox, " mode 7 read-only")},
       "string",
       70,
       70,
       false,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"246",
       typeid(TColorData),
       {E(K::ekColor, " mode 7"), P(K::ekText, " mode 7"), P(K::ekColor, " mode 7")},
       "string",
       200,
       200,
       true,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"310",
       typeid(TIdFkListData),
       {E(K::ekRowList, " mode 7"), P(K::ekRowList, " mode 7")},
       "string",
       base,
       150,
       false,
       false,
       1,
       true,
       1,
       F::cfNone},
      {"9999",
       typeid(TDefaultData),
       {E(K::ekText, " mode 7"), P(K::ekText, " mode 7")},
       "string",
       150,
       150,
       false,
       false,
       1,
       true,
       1,
       F::cfNone},
  };
  for (const DomainCase& c : cases) {
    // Puts the domain key into each failure message, as all cases share the checks below.
    SCOPED_TRACE(std::string("domain ") + c.id);
    TDomainDstAbs* domain = registries.FieldDomain(QLatin1String(c.id));
    // Stops the whole test on a missing domain, since the lines below go through the pointer.
    ASSERT_NE(domain, nullptr);
    TDataDefinition definition;
    definition.Name = QStringLiteral("pole");
    definition.Domain = domain;
    // CreateData returns a plain pointer that the caller has to free, so it is wrapped at once.
    std::unique_ptr<TDataDstAbs> value(domain->CreateData(&definition));
    // Compares the exact dynamic type: a class derived from the expected one would fail too.
    EXPECT_EQ(typeid(*value), c.value);
    // The value must point at the very definition passed in, not at a copy.
    EXPECT_EQ(value->GetDefinition(), &definition);

    // The recorder is shared by all cases, so requests of the previous domain have to go first.
    editors.Asked.clear();
    // Get is called before Put, and the expected lists rely on this order. The 7 has no other use
    // here than to show whether the mode reaches the request.
    domain->GetComponentEdit(&definition, nullptr, 7);
    domain->PutComponentEdit(nullptr, &definition, 7);
    EXPECT_EQ(editors.Asked, c.editors);

    // A column made this way has no field behind it, so its name is expected to be empty.
    std::unique_ptr<IGridColumn> unnamed = domain->GetGridColumn();
    EXPECT_STREQ(ColumnClass(unnamed.get()), c.column);
    EXPECT_EQ(unnamed->Name, QString());
    EXPECT_EQ(static_cast<TGridColumnAbs*>(unnamed.get())->GetWidth(), c.getWidth);

    auto field = PMake<TFieldDst>();
    // Three different names are in play: the field's own "pole", the qualified "dokument.pole" and
    // the given "kolumna". Whichever the column ends up with tells which rule named it.
    field->GetFieldDefinition()->Name = QStringLiteral("pole");
    TGridColumnList list;
    domain->PutGridColumn(&list, field.get(), QStringLiteral("dokument.pole"), nullptr, 2,
                          QStringLiteral("kolumna"));
    ASSERT_EQ(list.GetCount(), 1);
    auto* column = static_cast<TGridColumnAbs*>(list.GetColumn(0));
    EXPECT_STREQ(ColumnClass(column), c.column);
    EXPECT_EQ(column->GetWidth(), c.putWidth);
    EXPECT_EQ(column->ColumnType, 2);
    EXPECT_EQ(column->GetBoundField(), field.get());
    // Compares instances, not keys, which works because the registry returns the same object each
    // time it is asked for one key. This test comes before takesName: domain 190 has takesName set
    // and still expects "pole".
    const bool ownName = domain == registries.FieldDomain(QStringLiteral("190")) ||
                         domain == registries.FieldDomain(QStringLiteral("310"));
    // A column bound by its field's own name is named so, whatever name it was given.
    EXPECT_EQ(column->Name, ownName       ? QStringLiteral("pole")
                            : c.takesName ? QStringLiteral("kolumna")
                                          : QStringLiteral("dokument.pole"));
    // The binding itself, whatever name the column took.
    EXPECT_EQ(column->GetQualifiedName(),
              ownName ? QStringLiteral("pole") : QStringLiteral("dokument.pole"));

    EXPECT_EQ(domain->IsSummable(), c.summable);
    EXPECT_EQ(int(domain->GetDefaultAlignment()), c.alignment);
    EXPECT_EQ(domain->IsVisibleByDefault(), c.listed);
    EXPECT_EQ(domain->GetDefaultAdjustKind(), c.adjust);
    // Cleared for each case, so the list holds the requests of this domain alone.
    filters.Asked.clear();
    EXPECT_EQ(domain->CreateColumnFilterEdit(), nullptr);
    // With cfNone the list must be empty, otherwise it holds exactly one kind. Domains 10 and 11
    // share a value class, yet 10 asks for the date filter and 11 for none.
    EXPECT_EQ(filters.Asked,
              c.filter == F::cfNone ? std::vector<int>() : std::vector<int>{int(c.filter)});
    // The value points at a definition that lives on this iteration's stack, so the link is cut
    // before both are destroyed.
    value->SetDefinition(nullptr);
  }
}

// Fixes what may be compared by address: two keys give two objects even when their class is the
// same, one key gives one object, and keys nobody registered end at one shared default.
TEST_F(DomainsTest, TwoKeysOfOneClassAreTwoInstancesAndUnknownKeysShareTheDefault) {
  EXPECT_NE(registries.FieldDomain(QStringLiteral("15")),
            registries.FieldDomain(QStringLiteral("72")));
  EXPECT_EQ(typeid(*registries.FieldDomain(QStringLiteral("15"))), typeid(TMemoDomain));
  EXPECT_EQ(registries.FieldDomain(QStringLiteral("777")), registries.FieldDomain(QString()));
  EXPECT_EQ(registries.FieldDomain(QStringLiteral("4")),
            registries.FieldDomain(QStringLiteral("4")));
  // Table domains have no fallback until one is set, so the same key gives null here and an object
  // two lines later.
  EXPECT_EQ(registries.TableDomain(QStringLiteral("15")), nullptr);
  registries.SetDefaultTableDomain(PMake<TDefaultDomain>());
  EXPECT_NE(registries.TableDomain(QStringLiteral("15")), nullptr);
}

// The name of a column decides whether it is already in the list. Puts that repeat "kwota" or
// "kwota2" add nothing, while "kwota2" and "kwota3" are added on first use though all of them are
// bound to the same field.
TEST_F(DomainsTest, AColumnNamedAlreadyInTheListIsNotAddedTwice) {
  TDomainDstAbs* domain = registries.FieldDomain(QStringLiteral("12"));
  auto field = PMake<TFieldDst>();
  field->GetFieldDefinition()->Name = QStringLiteral("kwota");
  TGridColumnList list;
  domain->PutGridColumn(&list, field.get(), QStringLiteral("kwota"), nullptr, 0, QString());
  // Marks the first column, so the check below would notice if the second put replaced it with a
  // fresh one and the count stayed 1.
  list.GetColumn(0)->Caption = QStringLiteral("Kwota brutto");
  domain->PutGridColumn(&list, field.get(), QStringLiteral("kwota"), nullptr, 0, QString());
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetColumn(0)->Caption, QStringLiteral("Kwota brutto"));
  // Same field and same binding under a new name: this counts as another column.
  domain->PutGridColumn(&list, field.get(), QStringLiteral("kwota"), nullptr, 0,
                        QStringLiteral("kwota2"));
  EXPECT_EQ(list.GetCount(), 2);
  // A titled put that adds nothing leaves the last column's title alone.
  PutGridColumnWithTitle(domain, &list, field.get(), QStringLiteral("kwota"), nullptr,
                         QStringLiteral("Inna"), 0, QStringLiteral("kwota2"));
  // "kwota2" is in the list since the put above, so the count stays 2. That put gave no title,
  // hence the empty caption, and "Inna" must not land on it.
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetColumn(1)->Caption, QString());
  // Here the name is new, so a column is added and the title goes to it.
  PutGridColumnWithTitle(domain, &list, field.get(), QStringLiteral("kwota"), nullptr,
                         QStringLiteral("Netto"), 0, QStringLiteral("kwota3"));
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetColumn(2)->GetCaption(), QStringLiteral("Netto"));
}

TEST_F(DomainsTest, DomainValuesTakeWhatTheirDefinitionSays) {
  TDataDefinition tri;
  // The texts are split at semicolons and the value is an index from 0: "0" is Wszystkie, "1" is
  // Aktywne and "2" is Zamknięte.
  tri.TriStateValues = QStringLiteral("Wszystkie;Aktywne;Zamknięte");
  std::unique_ptr<TDataDstAbs> triValue(
      registries.FieldDomain(QStringLiteral("236"))->CreateData(&tri));
  triValue->SetText(QStringLiteral("2"));
  EXPECT_EQ(triValue->GetDisplayTextPlain(), QStringLiteral("Zamknięte"));
  EXPECT_TRUE(triValue->IsReadOnly());
  // The definition is an output here as well: once an editor has been asked for, it is marked as
  // not editable by the client.
  registries.FieldDomain(QStringLiteral("236"))->GetComponentEdit(&tri, nullptr, 0);
  EXPECT_TRUE(tri.ClientNotEdit);
  triValue->SetDefinition(nullptr);

  // One definition serves both values below. Domain 11 obeys format 3 and shows just 10:30, while
  // domain 10 shows the full text, so the difference comes from the domain and not from the value
  // class, which is TDateTimeData in both.
  TDataDefinition stamp;
  stamp.DateTimeFormat = 3;
  std::unique_ptr<TDataDstAbs> time(
      registries.FieldDomain(QStringLiteral("11"))->CreateData(&stamp));
  time->SetText(QStringLiteral("2024-05-15 10:30:00"));
  EXPECT_EQ(time->GetDisplayTextPlain(), QStringLiteral("10:30"));
  std::unique_ptr<TDataDstAbs> date(
      registries.FieldDomain(QStringLiteral("10"))->CreateData(&stamp));
  date->SetText(QStringLiteral("2024-05-15 10:30:00"));
  EXPECT_EQ(date->GetDisplayTextPlain(), QStringLiteral("2024-05-15 10:30:00"));
  // Both values point at `stamp` on the stack and are detached before it goes away.
  time->SetDefinition(nullptr);
  date->SetDefinition(nullptr);
}

// A stored select answer read through the real domains gives each member its typed value.
TEST_F(DomainsTest, ATableReadThroughTheDomainsHoldsTypedValues) {
  TTestDataBase* descriptor = MakeDataBase();
  // The last argument of each field row is its domain key, for example "12" for price. The
  // dictionary has to be loaded before AddTable, because the members of the JSON row get their
  // value classes from these fields.
  descriptor->LoadDictionary(
      QStringLiteral(R"({"5000":{"id":5000}})"),
      JsonObjectOf({FieldRowJson(1, 5000, QStringLiteral("id"), QStringLiteral("2")),
                    FieldRowJson(2, 5000, QStringLiteral("name"), QStringLiteral("1")),
                    FieldRowJson(3, 5000, QStringLiteral("price"), QStringLiteral("12")),
                    FieldRowJson(4, 5000, QStringLiteral("active"), QStringLiteral("4")),
                    FieldRowJson(5, 5000, QStringLiteral("issued"), QStringLiteral("10"))}));
  TTableDst* table = descriptor->AddTable(
      5000,
      QStringLiteral(
          R"({"3":{"id":3,"name":"O'Brien","price":"1234.5","active":true,"issued":"2024-05-15"}})"));
  TTableRowDstAbs* row = table->FindRowById(3);
  ASSERT_NE(row, nullptr);
  // The same value is checked in two forms. The display form is for people: 1234.5 becomes 1
  // 234,50 with a no-break space, and true becomes Tak. In the raw form texts and dates are quoted
  // and an inner apostrophe is doubled, so O'Brien becomes 'O''Brien', while numbers and booleans
  // stay bare.
  const struct {
    const char* name;
    const std::type_info& type;
    const char* display;
    const char* raw;
  } cases[] = {
      {"name", typeid(TStringData), "O'Brien", "'O''Brien'"},
      {"price", typeid(TCurrencyData), "1\u00a0234,50", "1234.5"},
      {"active", typeid(TBooleanData), "Tak", "1"},
      {"issued", typeid(TDateTimeData), "2024-05-15", "'2024-05-15'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDataDstAbs* value = row->FindValue(QLatin1String(c.name));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(typeid(*value), c.type);
    EXPECT_EQ(value->GetDisplayTextPlain(), QString::fromUtf8(c.display));
    EXPECT_EQ(value->GetRawText(), QString::fromUtf8(c.raw));
  }
  // A yes read as "true" goes back as 1.
  EXPECT_EQ(
      row->GetUpdateJson(),
      QStringLiteral(
          R"({"id":3,"row":{"name":"O'Brien","price":"1234.5","active":1,"issued":"2024-05-15"}})"));
}

}  // namespace
