#include "DataModelTestSupport.h"

#include <QtCore/QFile>

#include "datamodel/FieldDst.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/SharedValues.h"
#include "foundation/GlobalState.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"

// --- values ------------------------------------------------------------------------------------

void TTestNumber::AddValue(TDataDstAbs* other, bool subtract, bool) {
  // An empty other value changes nothing, so an empty sum stays empty.
  if (!other || other->GetText().isEmpty()) return;
  const qint64 sum = GetInteger() + (subtract ? -other->GetInteger() : other->GetInteger());
  // A zero sum is written as empty text, not "0": "5" with "5" subtracted leaves an empty value.
  SetText(sum == 0 ? QString() : QString::number(sum));
}

// Orders by number, not by text, so 9 comes before 10. The mode is ignored.
int TTestNumber::CompareWith(TDataDstAbs* other, int) {
  const qint64 mine = GetInteger();
  // A null value counts as 0, so -1 sorts before it and 1 after it.
  const qint64 theirs = other ? other->GetInteger() : 0;
  return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

TTableRowDstAbs* TTestReference::GetRelatedRow() {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  TDataDefinition* definition = GetDefinition();
  // An id of 0 means no reference. It is answered here without asking the descriptor, so it does
  // not raise GetRowCalls either.
  if (!descriptor || !definition || GetInteger() == 0) return nullptr;
  return descriptor->GetRow(GetInteger(), definition->LookupOptionId);
}

TDataDstAbs* TTestGridRow::GetValueForColumn(IGridColumn* column) {
  if (!column) return nullptr;
  // A value the line itself holds for the column wins; the row is searched only when there is
  // none, and a line without a row then gives null.
  if (TDataDstAbs* value = FindColumnValue(column->Name)) return value;
  return FRow ? FRow->FindValueByPath(column->Name) : nullptr;
}

// Makes a new value of the class chosen by FKind and hands it to the caller as a raw pointer.
TDataDstAbs* TTestDomain::CreateData(TDataDefinition* definition) {
  TDataDstAbs* value = nullptr;
  switch (FKind) {
    case vkPlain:
      value = PNew<TDataDstAbs>();
      break;
    case vkNumber:
      value = PNew<TTestNumber>();
      break;
    case vkReference:
      value = PNew<TTestReference>();
      break;
    case vkTable: {
      auto* table = PNew<TTableDomainDst>();
      TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
      TSysOptionDst* option =
          descriptor && definition ? descriptor->GetSysOption(definition->TableDomainId) : nullptr;
      // Without a descriptor, a definition or a known option the table is still made, only with no
      // option bound to it.
      if (option) table->SetSysOption(option);
      value = table;
      break;
    }
  }
  value->SetDefinition(definition);
  return value;
}

// --- descriptor --------------------------------------------------------------------------------

TTestDataBase::~TTestDataBase() {
  // As before: the tables, then the dictionary with the fields last.
  Tables.clear();
  // The explicit resets matter: members destroyed by the compiler go in reverse order of
  // declaration, which would take Fields before Domains and Options.
  Actions.reset();
  Options.reset();
  Domains.reset();
  Fields.reset();
}

TSysOptionDst* TTestDataBase::GetSysOption(qint64 optionId) {
  // Null covers three cases: no option table read yet, no row with that id, or a row of another
  // class.
  return Options ? dynamic_cast<TSysOptionDst*>(Options->FindRowById(optionId)) : nullptr;
}

TSysComplexDomainDstData* TTestDataBase::GetComplexDomain(qint64 domainId) {
  return Domains ? dynamic_cast<TSysComplexDomainDstData*>(Domains->FindRowById(domainId))
                 : nullptr;
}

TFieldDst* TTestDataBase::GetSysField(qint64 fieldId) {
  return Fields ? Fields->FindFieldById(fieldId) : nullptr;
}

TSysActionDst* TTestDataBase::GetSysAction(qint64 actionId) {
  return Actions ? Actions->FindActionById(actionId) : nullptr;
}

TTableRowDstAbs* TTestDataBase::GetRow(qint64 rowId, qint64 optionId) {
  // Counted before the lookup, so calls that find no row count as well.
  ++GetRowCalls;
  TTableDst* table = Table(optionId);
  return table ? table->FindRowById(rowId) : nullptr;
}

void TTestDataBase::SelectInto(qint64 optionId, const QString& whereText, TJsonValue* target) {
  // Logged even when no answer is set. Option 5 with the text "id=7" is logged as "5:id=7".
  Selects.append(QString::number(optionId) + QLatin1Char(':') + whereText);
  // An answer by the where text alone, or by the option and the where text.
  const QString answer = Answers.value(
      whereText, Answers.value(QString::number(optionId) + QLatin1Char(':') + whereText));
  // The bare where text takes precedence over the key with the option. With neither set, the
  // target stays as it was.
  if (!answer.isEmpty()) TJsonParser::Parse(answer, target);
}

// Replaces options and fields and drops every table added so far, so AddTable belongs after this
// call. Domains and Actions are left alone.
void TTestDataBase::LoadDictionary(const QString& optionsJson, const QString& fieldsJson) {
  Tables.clear();
  Options.reset();
  // The assignment destroys the previous fields, which is why the tables and options that work
  // with them are dropped first.
  Fields = PMake<TSysFieldDstTable>();
  TJsonParser::Parse(fieldsJson, Fields.get());
  Options = PMake<TSysOptionDstTable>();
  TJsonParser::Parse(optionsJson, Options.get());
  for (int i = 0; i < Options->GetRowCount(); ++i) {
    auto* option = dynamic_cast<TSysOptionDst*>(Options->GetRow(i));
    Fields->CollectOptionFields(option);
  }
  // A separate pass, run once all options are read and have collected their fields, so a field can
  // refer to an option that stands later in the JSON.
  for (int i = 0; i < Fields->GetRowCount(); ++i) Fields->GetField(i)->ResolveLookupOption();
}

TTableDst* TTestDataBase::AddTable(qint64 optionId, const QString& answerJson) {
  std::unique_ptr<TTableDst> table = PMake<TTableDst>();
  // The option is bound before parsing, so the table already has it while its rows are read.
  table->SetSysOption(GetSysOption(optionId));
  TJsonParser::Parse(answerJson, table.get());
  std::unique_ptr<TTableDst>& kept = Tables[optionId];
  // The old table of this option lives until the new one is parsed and is destroyed here; pointers
  // from an earlier AddTable or Table call for it are then invalid.
  kept = std::move(table);
  return kept.get();
}

TTableDst* TTestDataBase::Table(qint64 optionId) const {
  const auto found = Tables.find(optionId);
  return found == Tables.end() ? nullptr : found->second.get();
}

// --- fixture -----------------------------------------------------------------------------------

void DataModelTest::SetUp() {
  FDomains[QStringLiteral("1")] = PMake<TTestDomain>();
  FDomains[QStringLiteral("2")] = PMake<TTestDomain>(TTestDomain::vkNumber, dkId);
  FDomains[QStringLiteral("3")] = PMake<TTestDomain>(TTestDomain::vkPlain, dkForeignKey);
  FDomains[QStringLiteral("36")] = PMake<TTestDomain>(TTestDomain::vkPlain, dkForeignKey);
  FDomains[QStringLiteral("4")] = PMake<TTestDomain>();
  FDomains[QStringLiteral("7")] = PMake<TTestDomain>();
  FDomains[QStringLiteral("8")] = PMake<TTestDomain>(TTestDomain::vkNumber);
  FDomains[QStringLiteral("9")] =
      PMake<TTestDomain>(TTestDomain::vkPlain, dkForeignKey | dkConstList);
  FDomains[QStringLiteral("10")] = PMake<TTestDomain>(TTestDomain::vkReference, dkForeignKey);
  FDomains[QStringLiteral("16")] = PMake<TTestDomain>(TTestDomain::vkPlain, dkTable);
  FDomains[QStringLiteral("20")] = PMake<TTestDomain>(TTestDomain::vkTable, dkTable);
  FDomains[QStringLiteral("11")] = PMake<TTestDomain>(TTestDomain::vkNumber);
  Domain(QStringLiteral("11"))->Summable = true;
  Domain(QStringLiteral("11"))->AdjustKind = 2;
  // Only the field lookup is set; table domains keep the interface's own answer until a test sets
  // one. The pointers handed out stay owned by FDomains.
  domains.field = [this](const QString& key) -> TDomainDstAbs* {
    TTestDomain* domain = Domain(key);
    return domain ? domain : Domain(QStringLiteral("1"));
  };
  standIns.Install<IDomainRegistries>(&domains);
  standIns.Install<IAdminRole>(&role);
  standIns.Install<IAccessRights>(&rights);
  standIns.Install<IConditionScripts>(&conditions);
  standIns.Install<IValueParts>(&valueParts);
  standIns.Install<IFieldTitles>(&fieldTitles);
  standIns.Install<ICellMetrics>(&cellMetrics);
  standIns.Install<IActionRunner>(&actions);
}

TFieldExtensionAbs* TTestValueParts::CreateSimpleExtension(TDataDstAbs* value) {
  if (!extensions) return IValueParts::CreateSimpleExtension(value);
  return PNew<TTestExtension>();
}

void DataModelTest::TearDown() {
  // Unregistered before it is destroyed, so the shared instance does not point at a dead
  // descriptor.
  TDataBaseDstAbs::SetInstance(nullptr);
  FDataBase.reset();
  FinalizeSharedValues();
  standIns.Restore();
  // Last, because until Restore the installed registry still hands out pointers into this map.
  FDomains.clear();
}

TTestDomain* DataModelTest::Domain(const QString& key) const {
  const auto found = FDomains.find(key);
  return found == FDomains.end() ? nullptr : found->second.get();
}

// The first call makes and registers the descriptor; later calls return the same one, so a test
// can call this freely.
TTestDataBase* DataModelTest::MakeDataBase() {
  if (!FDataBase) {
    FDataBase = PMake<TTestDataBase>();
    TDataBaseDstAbs::SetInstance(FDataBase.get());
  }
  return FDataBase.get();
}

// --- helpers -----------------------------------------------------------------------------------

TTestContext::TTestContext(bool conditions, const QString& json)
    : FConditions(conditions), FJson(PMake<TJsonValue>()) {
  TJsonParser::Parse(json, FJson.get());
}

TTestContext::~TTestContext() = default;

TJsonValue* TTableHolder::CreateChild(const QString& key) {
  if (key != QLatin1String("rows")) return TJsonValue::CreateChild(key);
  // The holder only borrows the table. The flag is set before the table is returned as the child
  // to fill.
  FTable->SetDontAddToParent(true);
  return FTable;
}

QString JsonObjectOf(const QStringList& members) { return u'{' + members.join(u',') + u'}'; }

QString FieldRowJson(qint64 id, qint64 optionId, const QString& name, const QString& domain,
                     const QString& extra) {
  // The sign picks the parent: 5 gives "id_sys_option":5, while -20 gives
  // "id_sys_table_domain-parent":20. Zero counts as an option id.
  QString members = optionId >= 0
                        ? QStringLiteral("\"id_sys_option\":%1").arg(optionId)
                        : QStringLiteral("\"id_sys_table_domain-parent\":%1").arg(-optionId);
  // The domain goes in without quotes, so it must be valid JSON by itself, such as a number. Both
  // texts are filled in by one arg call, so a percent sign in the name is not taken for a marker.
  members +=
      QStringLiteral(",\"fieldname\":\"%1\",\"title\":\"%1\",\"id_sys_const_item-domain\":%2")
          .arg(name, domain);
  if (!extra.isEmpty()) members += QLatin1Char(',') + extra;
  // The id fills both %1 markers first and the members go in last, so percent signs inside them
  // are left alone.
  return QStringLiteral("\"%1\":{\"id\":%1,%2}").arg(id).arg(members);
}

// --- DescriptorTest ----------------------------------------------------------------------------

void DescriptorTest::SetUp() {
  DataModelTest::SetUp();
  SetProtocolLevel(1);
  // The system options, held whole.
  AddOption(1, QStringLiteral("sys_option"), 31, 376);
  AddOption(2, QStringLiteral("sys_field"), 31, 376);
  AddOption(3, QStringLiteral("sys_param"));
  AddOption(5, QStringLiteral("sys_action"), 31, 376);
  AddOption(7, QStringLiteral("sys_table_domain"), 31, 376);
  AddOption(8, QStringLiteral("sys_user"), 31, 377);
  AddOption(21, QStringLiteral("sys_command"), 31, 376);
  AddOption(27, QStringLiteral("sys_caption"));
  AddOption(33, QStringLiteral("sys_view"));
  AddOption(55, QStringLiteral("sys_translation"));
  qint64 id = 100;
  // The counter is raised before use, so these nine fields get the ids 101 to 109; the later loops
  // start at 201, 3301 and 5501 in the same way.
  for (const char* name :
       {"name", "title", "id_sys_const_item-option_type", "id_sys_const_list-cache_type",
        "is_dynamic", "local_run", "change_columns", "is_tree", "is_register"})
    AddField(++id, 1, QLatin1String(name));
  id = 200;
  for (const char* name :
       {"id_sys_option", "id_sys_table_domain-parent", "id_sys_command", "fieldname", "title",
        "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_option-pos"})
    AddField(++id, 2, QLatin1String(name));
  AddField(301, 3, QStringLiteral("name"));
  AddField(302, 3, QStringLiteral("value"), 18);
  AddField(501, 5, QStringLiteral("name"));
  AddField(502, 5, QStringLiteral("id_sys_option"), 3);
  AddField(701, 7, QStringLiteral("name"));
  AddField(702, 7, QStringLiteral("title"));
  AddField(801, 8, QStringLiteral("login"));
  AddField(2101, 21, QStringLiteral("name"));
  AddField(2701, 27, QStringLiteral("name"));
  AddField(2702, 27, QStringLiteral("caption"));
  id = 3300;
  for (const char* name : {"name", "volatile", "static", "sql_where", "sql_from", "dynamic_sql",
                           "row_columns", "sum_row_columns"})
    AddField(++id, 33, QLatin1String(name));
  id = 5500;
  for (const char* name : {"id_languages", "id_sys_option", "id_row", "translate"})
    AddField(++id, 55, QLatin1String(name));

  QFile settings(FFolder.filePath(QStringLiteral("config.dst")));
  // A failure here leaves SetUp at once. GoogleTest then skips the test body but still runs
  // TearDown, which therefore checks FLink.
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Writes the port as a JSON string, for example {"port":"5000"}, so that the link reaches the
  // scripted peer. The file must be complete before TConfigJSON is made from its folder.
  settings.write(R"({"port":")" + QByteArray::number(peer.Port()) + R"("})");
  settings.close();
  FConfig.reset(PNew<TConfigJSON>(FFolder.path() + QStringLiteral("/"), QStringList()));
  SetConfigJSON(FConfig.get());
  standIns.Install<IOptionCatalog>(&descriptorAnswers);
  standIns.Install<IServerData>(&descriptorAnswers);
  standIns.Install<ILinkUserInterface>(&linkUi);
  registry.reset(PNew<TTableRegistry>());
  RegisterSystemTableClasses(registry.get());
  SetSystemTableRegistry(registry.get());
}

void DescriptorTest::TearDown() {
  // The descriptor goes first, while the registry, link and configuration it was loaded with still
  // exist.
  descriptor.reset();
  SetSystemTableRegistry(nullptr);
  // Only Load makes the link, so a test that never loads has no goodbye to script.
  if (FLink) {
    SetMainPortSender(nullptr);
    // The link says goodbye; the peer closes on it.
    peer.Then(Peer::CloseBeforeAnswer());
    FLink.reset();
  }
  // Clears the global pointer only; the configuration object itself lives until the fixture is
  // destroyed.
  SetConfigJSON(nullptr);
  SetProtocolLevel(1);
  // An EXPECT and not an ASSERT, so the base TearDown below runs even when a scripted dialog was
  // left unanswered.
  EXPECT_TRUE(dialogs.AllAnswered());
  DataModelTest::TearDown();
}

void DescriptorTest::AddOption(qint64 id, const QString& name, qint64 type, qint64 cacheType,
                               const QString& extra) {
  QString members =
      QStringLiteral("\"name\":\"%1\",\"title\":\"%1\",\"id_sys_const_item-option_type\":%2")
          .arg(name)
          .arg(type);
  if (cacheType != 0)
    members += QStringLiteral(",\"id_sys_const_list-cache_type\":%1").arg(cacheType);
  if (!extra.isEmpty()) members += QLatin1Char(',') + extra;
  // Keyed by id: adding an id again replaces the earlier row, so a test can override a system
  // option, and the rows are served in ascending id order.
  FOptions.insert(id, QStringLiteral("\"%1\":{\"id\":%1,%2}").arg(id).arg(members));
}

void DescriptorTest::AddField(qint64 id, qint64 optionId, const QString& name, qint64 domain,
                              const QString& extra) {
  FFields.insert(id, FieldRowJson(id, optionId, name, QString::number(domain), extra));
}

void DescriptorTest::Answer(const QString& data) {
  peer.Then(Peer::Answer(QStringLiteral("{\"data\":") + data + u'}'));
}

// An index given explicitly must be below Requests(). With no requests the text is empty, and a
// request without an "order" member is returned whole.
QString DescriptorTest::Order(int index) const {
  const QList<TPeerFrame> frames = peer.Frames();
  if (frames.isEmpty()) return QString();
  const TPeerFrame& frame = frames.at(index < 0 ? frames.size() - 1 : index);
  std::unique_ptr<TJsonValue> request(PNew<TJsonValue>());
  TJsonParser::Parse(frame.json, request.get());
  TJsonValue* order = request->FindChild(QStringLiteral("order"));
  return order ? order->GetJson() : frame.json;
}

// The rows are turned into text here, so AddOption, AddField and changes to actionRows or
// commandRows have no effect afterwards.
void DescriptorTest::Load() {
  const QString fields = JsonObjectOf(FFields.values());
  // Answers are used up in the order they are queued, so their sequence must match the
  // descriptor's requests; the fields are served twice, as the first two of the six.
  Answer(fields);
  Answer(fields);
  Answer(QStringLiteral("{\"3\":{\"id\":3,\"name\":\"component\",\"title\":\"Komponenty\"}}"));
  Answer(JsonObjectOf(FOptions.values()));
  Answer(u'{' + actionRows + u'}');
  Answer(u'{' + commandRows + u'}');
  FLink = TPortSender::Create();
  // The link must be the main sender before LoadSystemTables sends its requests.
  SetMainPortSender(FLink.get());
  descriptor = PMake<TDataBaseDst>();
  descriptor->LoadSystemTables();
}
