#include "TablesTestSupport.h"

#include <QtCore/QFile>

#include "datamodel/LayoutTables.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonParser.h"
#include "serverlink/LinkHooks.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"

TDataDstAbs* TStandInDomain::CreateData(TDataDefinition* definition) {
  TDataDstAbs* value = PNew<TDataDstAbs>();
  value->SetDefinition(definition);
  return value;
}

// --- TablesTest --------------------------------------------------------------------------------

void TablesTest::SetUp() {
  // The copy has to be taken before the hooks are changed; otherwise TearDown would put back
  // lambdas that hold a pointer to this fixture after it is gone.
  FSavedHooks = DataModelHooks();
  FDomains.insert(QStringLiteral("2"), std::make_shared<TStandInDomain>(dkId));
  FDomains.insert(QStringLiteral("3"), std::make_shared<TStandInDomain>(dkForeignKey));
  FDomains.insert(QStringLiteral("36"), std::make_shared<TStandInDomain>(dkForeignKey));
  FDomains.insert(QStringLiteral("9"), std::make_shared<TStandInDomain>(dkForeignKey | dkConstList));
  FDomains.insert(QStringLiteral("16"), std::make_shared<TStandInDomain>(dkTable));
  TDataModelHooks& hooks = DataModelHooks();
  hooks.fieldDomain = [this](const QString& key) -> TDomainDstAbs* { return FDomains.value(key).get(); };
  hooks.tableDomain = [this](const QString& key) -> TDomainDstAbs* {
    return FDomains.value(QStringLiteral("table:") + key).get();
  };
  // The lambda reads the member when it is called, so a test may change admin at any time after
  // SetUp.
  hooks.isAdmin = [this] { return admin; };
  hooks.createSimpleExtension = [](TDataDstAbs*) -> TFieldExtensionAbs* { return PNew<TStandInExtension>(); };
}

void TablesTest::TearDown() {
  DataModelHooks() = FSavedHooks;
  // No copy of these was saved: they go back to their defaults, not to what they were before the
  // test.
  LayoutHooks() = TLayoutHooks();
}

// --- DescriptorTest ----------------------------------------------------------------------------

namespace {

// The id fills both %1 marks: Row(301, members) gives "301":{"id":301, then the members and a
// closing brace. The members must not be empty, or a comma would stand before the brace.
QString Row(qint64 id, const QString& members) {
  return QStringLiteral("\"%1\":{\"id\":%1,%2}").arg(id).arg(members);
}

}  // namespace

void DescriptorTest::SetUp() {
  TablesTest::SetUp();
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
  // Field ids are the option's id times a hundred plus a count: 101 onwards for option 1, 2101 for
  // option 21. They must differ, as the map replaces a row whose id is added again.
  qint64 id = 100;
  for (const char* name : {"name", "title", "id_sys_const_item-option_type", "id_sys_const_list-cache_type",
                           "is_dynamic", "local_run", "change_columns", "is_tree", "is_register"})
    AddField(++id, 1, QLatin1String(name));
  id = 200;
  for (const char* name : {"id_sys_option", "id_sys_table_domain-parent", "id_sys_command", "fieldname", "title",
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
  for (const char* name : {"name", "volatile", "static", "sql_where", "sql_from", "dynamic_sql", "row_columns",
                           "sum_row_columns"})
    AddField(++id, 33, QLatin1String(name));
  id = 5500;
  for (const char* name : {"id_languages", "id_sys_option", "id_row", "translate"}) AddField(++id, 55, QLatin1String(name));

  QFile settings(FFolder.filePath(QStringLiteral("config.dst")));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
  settings.write(R"({"port":")" + QByteArray::number(peer.Port()) + R"("})");
  settings.close();
  FConfig.reset(PNew<TConfigJSON>(FFolder.path() + QStringLiteral("/"), QStringList()));
  SetConfigJSON(FConfig.get());
  ServerLinkHooks().terminateApplication = [] { ADD_FAILURE() << "the link ended the program"; };
  registry.reset(PNew<TTableRegistry>());
  RegisterSystemTableClasses(registry.get());
  SetSystemTableRegistry(registry.get());
}

void DescriptorTest::TearDown() {
  // The descriptor goes first, while the registry, the link and the config it was loaded with
  // still exist; the base fixture's hooks go last.
  descriptor.reset();
  SetSystemTableRegistry(nullptr);
  if (FLink) {
    SetMainPortSender(nullptr);
    // The link says goodbye; the peer closes on it.
    peer.Then(Peer::CloseBeforeAnswer());
    delete FLink;
    FLink = nullptr;
  }
  ServerLinkHooks() = TServerLinkHooks();
  SetConfigJSON(nullptr);
  SetProtocolLevel(1);
  EXPECT_TRUE(dialogs.AllAnswered());
  TablesTest::TearDown();
}

void DescriptorTest::AddOption(qint64 id, const QString& name, qint64 type, qint64 cacheType, const QString& extra) {
  QString members = QStringLiteral("\"name\":\"%1\",\"title\":\"%1\",\"id_sys_const_item-option_type\":%2")
                        .arg(name)
                        .arg(type);
  if (cacheType != 0) members += QStringLiteral(",\"id_sys_const_list-cache_type\":%1").arg(cacheType);
  if (!extra.isEmpty()) members += QLatin1Char(',') + extra;
  FOptions.insert(id, Row(id, members));
}

void DescriptorTest::AddField(qint64 id, qint64 optionId, const QString& name, qint64 domain, const QString& extra) {
  // The sign picks the parent: -40 writes "id_sys_table_domain-parent":40, while 40 writes
  // "id_sys_option":40. Zero falls on the domain side.
  QString members = optionId > 0 ? QStringLiteral("\"id_sys_option\":%1").arg(optionId)
                                 : QStringLiteral("\"id_sys_table_domain-parent\":%1").arg(-optionId);
  members += QStringLiteral(",\"fieldname\":\"%1\",\"title\":\"%1\",\"id_sys_const_item-domain\":%2").arg(name).arg(domain);
  if (!extra.isEmpty()) members += QLatin1Char(',') + extra;
  FFields.insert(id, Row(id, members));
}

void DescriptorTest::Answer(const QString& data) { peer.Then(Peer::Answer(QStringLiteral("{\"data\":") + data + u'}')); }

QString DescriptorTest::Order(int index) const {
  const QList<TPeerFrame> frames = peer.Frames();
  if (frames.isEmpty()) return QString();
  // A negative index means the last frame. Any other has to be below the number of frames, since
  // QList::at does not check it in release builds.
  const TPeerFrame& frame = frames.at(index < 0 ? frames.size() - 1 : index);
  std::unique_ptr<TJsonValue> request(PNew<TJsonValue>());
  TJsonParser::Parse(frame.json, request.get());
  TJsonValue* order = request->FindChild(QStringLiteral("order"));
  return order ? order->GetJson() : frame.json;
}

void DescriptorTest::Load() {
  const QString fields = u'{' + QStringList(FFields.values()).join(u',') + u'}';
  // The peer's answers go out in the order they are queued, so these six must follow the
  // descriptor's requests: the fields twice, one fixed row, the options, the actions and the
  // commands. They are all queued before the link is created. Row texts left empty still give a
  // valid {}.
  Answer(fields);
  Answer(fields);
  Answer(QStringLiteral("{\"3\":{\"id\":3,\"name\":\"component\",\"title\":\"Komponenty\"}}"));
  Answer(u'{' + QStringList(FOptions.values()).join(u',') + u'}');
  Answer(u'{' + actionRows + u'}');
  Answer(u'{' + commandRows + u'}');
  FLink = TPortSender::Create();
  SetMainPortSender(FLink);
  descriptor.reset(PNew<TDataBaseDst>());
  descriptor->LoadSystemTables();
}
