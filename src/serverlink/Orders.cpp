/*
 * Builds the orders sent to the server as JSON text. A constructor fixes an order's kind and verb,
 * or its system message type; a static factory then fills in the order data, the top-level data
 * and, where needed, file paths or device details. GetMessageText finally wraps these parts in one
 * envelope with the order's number. Member lists are gathered as bare text without braces, and are
 * closed by `braced` only when complete, so members must be added before that step.
 */
#include "serverlink/Orders.h"

#include <QtCore/QFileInfo>
#include <atomic>
#include <memory>

#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "foundation/libString.h"
#include "platform/PException.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"

namespace {

// Atomic because orders may be made in several threads and each needs a number of its own. The
// first order gets 1.
std::atomic<int> orderCounter{0};

const QString kOption = QStringLiteral("option");

// An empty list gives "{}", which is not empty text, so AddRawIfSet would still write it.
QString braced(const QString& members) { return QLatin1Char('{') + members + QLatin1Char('}'); }

// Table rows never read whole get the where text "id=0" when nothing narrows the select.
QString WorkContextJson(TWorkContextAbs* workContext) {
  // Empty text stands for two cases alike: no context object, or one that has no JSON. The JSON
  // value is only read here, not freed.
  TJsonValue* context = workContext ? workContext->GetContextJson() : nullptr;
  return context ? context->GetJson() : QString();
}

// A context object without JSON counts as no narrowing, just like a null pointer.
bool NarrowsNothing(TWorkContextAbs* workContext) { return WorkContextJson(workContext).isEmpty(); }

// "name", "where", "view", "user_data", "work_context" of the option selects.
void AddSelectTail(QString& data, const QString& where, qint64 viewId, const QString& userData,
                   TWorkContextAbs* workContext) {
  // Callers put "name" into the list first. The where text is quoted and escaped here, while user
  // data and work context go in raw and must already be valid JSON. Parts that are empty or zero
  // are left out.
  TOrder::AddStringIfSet(data, QStringLiteral("where"), where);
  TOrder::AddIntIfSet(data, QStringLiteral("view"), viewId);
  TOrder::AddRawIfSet(data, QStringLiteral("user_data"), userData);
  if (workContext)
    TOrder::AddRawIfSet(data, QStringLiteral("work_context"), WorkContextJson(workContext));
}

// "name" and "id" of the orders that name an option by id.
QString NameAndId(qint64 optionId) {
  // An unknown option id throws in LookUpOption, so no order is made for it.
  QString data;
  TOrder::AddString(data, QStringLiteral("name"),
                    TOrder::LookUpOption(optionId).GetOrderTableName());
  TOrder::AddInt64(data, QStringLiteral("id"), optionId);
  return braced(data);
}

}  // namespace

// Gives 0 before the first order. With several threads the number may belong to an order made
// elsewhere.
int LastOrderSequenceId() { return orderCounter.load(); }

// The number is taken when the object is made, not when it is sent, so an order that is dropped
// leaves a gap in the sequence.
TTCPIPMessageAbstract::TTCPIPMessageAbstract() : FSequenceId(++orderCounter) {}

// --- member helpers ------------------------------------------------------------------------

void TOrder::AddInt64(QString& list, const QString& key, qint64 value) {
  AddRaw(list, key, QString::number(value));
}

void TOrder::AddString(QString& list, const QString& key, const QString& text) {
  AddRaw(list, key, QuoteJsonString(text));
}

// Empty text drops the member; where the server must see an empty value, AddString is the one to
// use.
void TOrder::AddStringIfSet(QString& list, const QString& key, const QString& text) {
  if (!text.isEmpty()) AddString(list, key, text);
}

// Zero counts as "not set" here, so a true zero has to go through AddInt64.
void TOrder::AddIntIfSet(QString& list, const QString& key, qint64 value) {
  if (value != 0) AddInt64(list, key, value);
}

// Every helper ends here. The comma depends only on whether the list already has text: "id":5
// followed by the key name with "x" gives "id":5,"name":"x". Neither key nor value is escaped, and
// an empty value would leave the JSON broken, which AddRawIfSet prevents.
void TOrder::AddRaw(QString& list, const QString& key, const QString& json) {
  if (!list.isEmpty()) list += QLatin1Char(',');
  list += QLatin1Char('"') + key + QStringLiteral("\":") + json;
}

void TOrder::AddRawIfSet(QString& list, const QString& key, const QString& json) {
  if (!json.isEmpty()) AddRaw(list, key, json);
}

// Returns a reference into the catalog, not a copy. An unknown id throws, so callers need no null
// check.
const IOrderOption& TOrder::LookUpOption(qint64 optionId) {
  const IOrderOption* option = Service<IOptionCatalog>().FindOption(optionId);
  if (!option)
    throw PException(QStringLiteral("Nie znaleziono definicji opcji o ID: ") +
                     QString::number(optionId));
  return *option;
}

// --- envelope ------------------------------------------------------------------------------

QString TOrder::GetMessageText() const {
  // The number and the checksum are written in every message, the checksum even when empty; the
  // other members vanish when they have no text. The system message type goes in raw because its
  // value carries its own quotes.
  QString text;
  AddInt64(text, QStringLiteral("id"), FSequenceId);
  AddRawIfSet(text, QStringLiteral("order"), GetOrderJson());
  AddString(text, QStringLiteral("checksum"), FChecksum);
  AddRawIfSet(text, QStringLiteral("systemmessagetype"), FSystemMessageType);
  AddRawIfSet(text, QStringLiteral("data"), GetDataJson());
  AddRawIfSet(text, QStringLiteral("auth_info"), GetAuthInfoJson());
  return braced(text);
}

// Builds the "name" and "id" data before making the order, so an unknown option throws first. The
// top-level data is taken over as it is and must be complete JSON or empty. The body stands in
// this source file, so it serves the factories here.
template <class T>
std::unique_ptr<T> TOrder::NewForOption(qint64 optionId, const QString& topLevelData) {
  QString data = NameAndId(optionId);
  std::unique_ptr<T> order = PMake<T>();
  order->FOrderData = data;
  order->FTopLevelData = topLevelData;
  return order;
}

QString TOrder::GetDataJson() const { return FTopLevelData; }
QString TOrder::GetAuthInfoJson() const { return FAuthInfo; }

QString TOrder::GetOrderJson() const {
  // System messages set none of the three, and their envelope then has no "order" member. Once one
  // is set, "id" and "action" are both written, even if empty.
  if (FObjectKind.isEmpty() && FVerb.isEmpty() && FOrderData.isEmpty()) return QString();
  QString text;
  AddString(text, QStringLiteral("id"), FObjectKind);
  AddString(text, QStringLiteral("action"), FVerb);
  AddRawIfSet(text, QStringLiteral("data"), FOrderData);
  return braced(text);
}

// --- selects -------------------------------------------------------------------------------

TSelectFromOrder::TSelectFromOrder() {
  // The selects and the login mark themselves resendable; the row orders, commands and scripts
  // below leave the flag at its default.
  FObjectKind = kOption;
  FVerb = TCPORDERS::SELECT();
  FResendable = true;
}

// A select carries everything inside "order", so the envelope's own "data" is suppressed.
QString TSelectFromOrder::GetDataJson() const { return QString(); }

std::unique_ptr<TSelectFromOrder> TSelectFromOrder::CreateForOption(
    const IOrderOption& option, bool showDeleted, TWorkContextAbs* workContext,
    const QString& where, const QString& userData, qint64 viewId) {
  QString effectiveWhere = where;
  // Keeps a table that is never cached from being read whole by accident. A where text, user data,
  // a context with JSON, another option type or showDeleted lifts the guard. A view does not: with
  // viewId 7 and nothing else, the where is still "id=0".
  if (option.IsNeverCached() && where.isEmpty() && userData.isEmpty() &&
      NarrowsNothing(workContext) && option.GetOrderOptionType() == TOptionType::TableOption() &&
      !showDeleted)
    effectiveWhere = QStringLiteral("id=0");
  QString data;
  AddString(data, QStringLiteral("name"), option.GetOrderTableName());
  AddSelectTail(data, effectiveWhere, viewId, userData, workContext);
  if (showDeleted) AddInt64(data, QStringLiteral("show_only_deleted"), 1);
  std::unique_ptr<TSelectFromOrder> order = PMake<TSelectFromOrder>();
  order->FOrderData = braced(data);
  return order;
}

std::unique_ptr<TSelectFromOrder> TSelectFromOrder::CreateForOptionId(
    qint64 optionId, bool showDeleted, TWorkContextAbs* workContext, const QString& where,
    const QString& userData, qint64 viewId) {
  return CreateForOption(LookUpOption(optionId), showDeleted, workContext, where, userData, viewId);
}

// Asks by table name with no conditions and without a catalog lookup, so it works even before the
// catalog knows any option. The three factories below rely on this.
std::unique_ptr<TSelectFromOrder> TSelectFromOrder::CreateForTableName(const QString& name) {
  QString data;
  AddString(data, QStringLiteral("name"), name);
  std::unique_ptr<TSelectFromOrder> order = PMake<TSelectFromOrder>();
  order->FOrderData = braced(data);
  return order;
}

std::unique_ptr<TSelectFromOrder> TSelectFromOrder::CreateForFieldTable() {
  return CreateForTableName(QStringLiteral("sys_field"));
}
std::unique_ptr<TSelectFromOrder> TSelectFromOrder::CreateForOptionTable() {
  return CreateForTableName(QStringLiteral("sys_option"));
}
std::unique_ptr<TSelectFromOrder> TSelectFromOrder::CreateForTableDomainTable() {
  return CreateForTableName(QStringLiteral("sys_table_domain"));
}

TSelectFromOrderCount::TSelectFromOrderCount() {
  FObjectKind = kOption;
  FVerb = TCPORDERS::SELECT();
  FResendable = true;
}

QString TSelectFromOrderCount::GetDataJson() const { return QString(); }

std::unique_ptr<TSelectFromOrderCount> TSelectFromOrderCount::CreateForOption(
    const IOrderOption& option, bool paged, bool countOnly, bool showDeleted,
    TWorkContextAbs* workContext, const QString& where, const QString& userData, qint64 viewId) {
  // Unlike TSelectFromOrder, this select is not cut down to "id=0": an administrator gets a notice
  // and the order is built all the same. Here a context object alone, even one without JSON, is
  // enough to stay quiet.
  if (option.IsNeverCached() && viewId == 0 && userData.isEmpty() && where.isEmpty() &&
      !workContext && IsAdminUser())
    ShowInfo(QStringLiteral("Odczyt tabeli bez cache ") + option.GetOrderOptionTitle() +
             QStringLiteral(", bez żadnych warunków - przy przyroście danych będzie wolno"));
  QString data;
  AddString(data, QStringLiteral("name"), option.GetOrderTableName());
  // An option whose id is 0 gets neither paging nor counting members, whatever the flags say.
  if (option.GetOrderOptionId() != 0) {
    // A limit of 30 at offset 30 skips the first 30 rows and asks for rows 31 to 60. Note the
    // types: select_count goes as text, the limits as numbers.
    if (paged) {
      AddString(data, QStringLiteral("select_count"), QStringLiteral("0"));
      AddInt64(data, QStringLiteral("limit_rows"), 30);
      AddInt64(data, QStringLiteral("limit_offset"), 30 * 1);
    }
    if (countOnly) AddString(data, QStringLiteral("select_count"), QStringLiteral("1"));
  }
  AddSelectTail(data, where, viewId, userData, workContext);
  if (showDeleted) AddInt64(data, QStringLiteral("show_only_deleted"), 1);
  std::unique_ptr<TSelectFromOrderCount> order = PMake<TSelectFromOrderCount>();
  order->FOrderData = braced(data);
  return order;
}

// Same as above, but an id missing from the catalog throws before anything is built.
std::unique_ptr<TSelectFromOrderCount> TSelectFromOrderCount::CreateForOptionId(
    qint64 optionId, bool paged, bool countOnly, bool showDeleted, TWorkContextAbs* workContext,
    const QString& where, const QString& userData, qint64 viewId) {
  return CreateForOption(LookUpOption(optionId), paged, countOnly, showDeleted, workContext, where,
                         userData, viewId);
}

TSelectAndLockOrder::TSelectAndLockOrder() {
  FObjectKind = kOption;
  FVerb = TCPORDERS::SELECT_AND_LOCK();
  FResendable = true;
}

QString TSelectAndLockOrder::GetDataJson() const { return QString(); }

// Has neither the "id=0" guard nor the notice of the other selects, so narrowing the rows to be
// locked is up to the caller.
std::unique_ptr<TSelectAndLockOrder> TSelectAndLockOrder::CreateFor(const IOrderOption& option,
                                                                    TWorkContextAbs* workContext,
                                                                    const QString& where,
                                                                    const QString& userData,
                                                                    qint64 viewId) {
  QString data;
  AddString(data, QStringLiteral("name"), option.GetOrderTableName());
  AddSelectTail(data, where, viewId, userData, workContext);
  std::unique_ptr<TSelectAndLockOrder> order = PMake<TSelectAndLockOrder>();
  order->FOrderData = braced(data);
  return order;
}

// --- row orders ----------------------------------------------------------------------------

TUnlockOrder::TUnlockOrder() {
  FObjectKind = kOption;
  FVerb = TCPORDERS::UNLOCK();
}

// The ids go in raw and must be separated by commas: "4,7" gives {"rows":[4,7]}, and an empty list
// gives {"rows":[]}.
std::unique_ptr<TUnlockOrder> TUnlockOrder::CreateFor(const QString& rowIdList, qint64 optionId) {
  return NewForOption<TUnlockOrder>(
      optionId, QStringLiteral("{\"rows\":[") + rowIdList + QStringLiteral("]}"));
}

TInsertRowOrder::TInsertRowOrder() {
  FObjectKind = kOption;
  FVerb = TCPORDERS::INSERT();
}

std::unique_ptr<TInsertRowOrder> TInsertRowOrder::CreateFor(const QString& rowJson,
                                                            qint64 optionId) {
  // Only the table name is sent; the option id serves the lookup and stays out of the message.
  // That is why NewForOption, which adds the "id", is not used here.
  QString data;
  AddString(data, QStringLiteral("name"), LookUpOption(optionId).GetOrderTableName());
  std::unique_ptr<TInsertRowOrder> order = PMake<TInsertRowOrder>();
  order->FOrderData = braced(data);
  order->FTopLevelData = rowJson;
  return order;
}

// Only remembers the path; the file is neither opened nor checked here, and the path is not part
// of the message text.
std::unique_ptr<TInsertRowOrder> TInsertRowOrder::CreateWithFile(const QString& rowJson,
                                                                 const QString& filePath,
                                                                 qint64 optionId) {
  std::unique_ptr<TInsertRowOrder> order = CreateFor(rowJson, optionId);
  order->FUploadPath = filePath;
  return order;
}

TUpdateRowOrder::TUpdateRowOrder() {
  FObjectKind = kOption;
  FVerb = TCPORDERS::UPDATE();
}

// The option's name and id go into the order data, and the caller's JSON becomes the envelope's
// "data" unchanged. Deleting and committing work the same way with their own verbs.
std::unique_ptr<TUpdateRowOrder> TUpdateRowOrder::CreateFor(const QString& dataJson,
                                                            qint64 optionId) {
  return NewForOption<TUpdateRowOrder>(optionId, dataJson);
}

TDeleteRowOrder::TDeleteRowOrder() {
  FObjectKind = kOption;
  FVerb = TCPORDERS::DELETE();
}

std::unique_ptr<TDeleteRowOrder> TDeleteRowOrder::CreateFor(const QString& dataJson,
                                                            qint64 optionId) {
  return NewForOption<TDeleteRowOrder>(optionId, dataJson);
}

TCommitRowOrder::TCommitRowOrder() {
  FObjectKind = kOption;
  FVerb = TCPORDERS::COMMIT();
}

std::unique_ptr<TCommitRowOrder> TCommitRowOrder::CreateFor(const QString& dataJson,
                                                            qint64 optionId) {
  return NewForOption<TCommitRowOrder>(optionId, dataJson);
}

TPrintRowkOrder::TPrintRowkOrder() {
  FObjectKind = kOption;
  FVerb = TCPORDERS::PRINT();
}

// For rows "4,7" and the way "x" the data is {"rows":[4,7],"print_way":"x"}. The rows go in raw,
// while the way is quoted and is present even when empty.
std::unique_ptr<TPrintRowkOrder> TPrintRowkOrder::CreateFor(const QString& rowsList,
                                                            const QString& printWay,
                                                            qint64 optionId) {
  QString top;
  AddRaw(top, QStringLiteral("rows"), QLatin1Char('[') + rowsList + QLatin1Char(']'));
  AddString(top, QStringLiteral("print_way"), printWay);
  return NewForOption<TPrintRowkOrder>(optionId, braced(top));
}

// The kind is "file" instead of "option", though the order data still names an option.
TGetFileOrder::TGetFileOrder() {
  FObjectKind = QStringLiteral("file");
  FVerb = TCPORDERS::GET();
}

// The save path stays on the order as the place for the answer's file; it is not written into the
// message.
std::unique_ptr<TGetFileOrder> TGetFileOrder::CreateFor(qint64 optionId, const QString& dataJson,
                                                        const QString& savePath) {
  std::unique_ptr<TGetFileOrder> order = NewForOption<TGetFileOrder>(optionId, dataJson);
  order->FAnswerFilePath = savePath;
  return order;
}

// --- commands and scripts ------------------------------------------------------------------

TCommandOrder::TCommandOrder() {
  FObjectKind = QStringLiteral("command");
  FVerb = QStringLiteral("execute");
}

// Splits its input in two: name, id, file name and work context go into the order data, dataJson
// into the envelope's "data". Both JSON arguments are taken raw.
std::unique_ptr<TCommandOrder> TCommandOrder::CreateFor(const QString& commandName,
                                                        const QString& filePath,
                                                        const QString& workContextJson,
                                                        const QString& dataJson, qint64 commandId) {
  QString data;
  AddString(data, QStringLiteral("name"), commandName);
  AddInt64(data, QStringLiteral("id"), commandId);
  // The server is told only the base name, so "/tmp/a.pdf" goes as "a.pdf"; the full path is kept
  // in FUploadPath.
  if (!filePath.isEmpty())
    AddString(data, QStringLiteral("file_name"), QFileInfo(filePath).fileName());
  AddRawIfSet(data, QStringLiteral("work_context"), workContextJson);
  std::unique_ptr<TCommandOrder> order = PMake<TCommandOrder>();
  order->FOrderData = braced(data);
  order->FTopLevelData = dataJson;
  order->FUploadPath = filePath;
  // An explicit filePath wins over one in the data. The plain text search saves parsing data that
  // cannot hold a path. A path found this way sets only FUploadPath, as "file_name" was settled
  // above.
  if (filePath.isEmpty() && commandId == 22 && dataJson.contains(QLatin1String("file_path"))) {
    // The file of command 22 may be named inside its data; read it as JSON so that the path
    // arrives unescaped and untouched.
    std::unique_ptr<TJsonValue> parsed = PMake<TJsonValue>();
    TJsonParser::Parse(dataJson, parsed.get());
    // The path comes as a string or as an array of one string.
    TJsonValue* path = parsed->FindChild(QStringLiteral("file_path"));
    // An array with no entry or with several gives no path. The pointer leads into the parsed
    // tree, so the tree must stay alive until the text is read.
    if (path && path->FindArray()) path = path->Count() == 1 ? path->GetItem(0) : nullptr;
    if (path && !path->FindArray() && !path->FindObject())
      order->FUploadPath = path->GetString().remove(QLatin1Char('"')).trimmed();
  }
  return order;
}

TScriptOrder::TScriptOrder() {
  FObjectKind = QStringLiteral("script");
  FVerb = QStringLiteral("execute");
}

// Takes bare members, not a finished object as TCommandOrder does: "a":1 is sent as {"a":1}, and
// empty text leaves "data" out. The script id goes as text, while a command's id is a number.
std::unique_ptr<TScriptOrder> TScriptOrder::CreateFor(const QString& dataMembers,
                                                      const QString& userData, qint64 scriptId) {
  QString data;
  AddString(data, QStringLiteral("id"), QString::number(scriptId));
  AddRawIfSet(data, QStringLiteral("user_data"), userData);
  std::unique_ptr<TScriptOrder> order = PMake<TScriptOrder>();
  order->FOrderData = braced(data);
  if (!dataMembers.isEmpty()) order->FTopLevelData = braced(dataMembers);
  // The use is counted when the order is built, whether or not it is sent later. Without a main
  // link nothing is counted.
  if (TPortSender* mainLink = GetMainPortSender()) mainLink->CountScriptUse(scriptId);
  return order;
}

// --- system messages -----------------------------------------------------------------------

TLoginOrder::TLoginOrder() {
  // The quotes belong to the value, because the envelope writes it without quoting.
  FSystemMessageType = QStringLiteral("\"LOGIN\"");
  FResendable = true;
}

std::unique_ptr<TLoginOrder> TLoginOrder::CreateFor(const QString& companyId,
                                                    const QString& password, const QString& login) {
  // Has to come before the IsNewProtocol test below, so that a level set here can be reported in
  // this same login.
  if (HasNewProtocolSwitch()) SetProtocolLevel(2);
  TConfigJSON* config = GetConfigJSON();
  // The blank stands in both cases, so a config version 7 ends the text with " -log 7" or " 7".
  // Without a config the text ends in the blank.
  QString version = QLatin1String(VIEWER_VERSION_DATE) + GetBuildFlavour() +
                    (HasLogSwitch() ? QStringLiteral(" -log ") : QStringLiteral(" ")) +
                    (config ? config->ver : QString());
  QString computerName = GetComputerNameText();

  QString data;
  AddString(data, QStringLiteral("login"), login);
  AddString(data, QStringLiteral("pass"), password);
  AddString(data, QStringLiteral("company_id"), companyId);
  AddString(data, QStringLiteral("hostname"), computerName);
  AddString(data, QStringLiteral("version"), version);
  if (IsNewProtocol())
    AddString(data, QStringLiteral("protocol"), QString::number(GetProtocolLevel()));
  // A session id of 0 means there is none to report. Any other goes along as text.
  if (GetSessionId() != 0)
    AddString(data, QStringLiteral("session_id"), QString::number(GetSessionId()));
  // A list of its own, nested as an object below. It is joined by hand since AddRaw writes no
  // blank after the comma; the comma may be fixed because "login" is already in the list.
  QString required;
  AddString(required, QStringLiteral("viewer"), QLatin1String(VIEWER_VERSION_DATE));
  AddString(required, QStringLiteral("server_required"), QLatin1String(SERVER_REQUIRED_VERSION));
  AddString(required, QStringLiteral("database_required"),
            QLatin1String(DATABASE_REQUIRED_VERSION));
  AddString(required, QStringLiteral("server_recommend"),
            QLatin1String(SERVER_RECOMMENDED_VERSION));
  AddString(required, QStringLiteral("database_recommend"),
            QLatin1String(DATABASE_RECOMMENDED_VERSION));
  // The server has always been sent one blank before this member.
  data += QStringLiteral(", \"required_version\":") + braced(required);

  std::unique_ptr<TLoginOrder> order = PMake<TLoginOrder>();
  order->FTopLevelData = braced(data);
  // The order is complete at this point, so an exception while finding the identity costs only
  // "auth_info". That member is assigned last and needs both the identity and the name to be
  // non-empty after trimming.
  try {
    QString ident = GetDeviceIdentity().trimmed();
    QString name = computerName.trimmed();
    if (!ident.isEmpty() && !name.isEmpty()) {
      QString auth;
      AddString(auth, QStringLiteral("device_ident"), ident);
      AddString(auth, QStringLiteral("device_name"), name);
      order->FAuthInfo = braced(auth);
    }
  } catch (...) {
    // Without a device identity the login goes without "auth_info".
  }
  order->FResendable = true;
  return order;
}

// Has neither order data nor top-level data, so the message is just number, checksum and type.
TLogoutOrder::TLogoutOrder() { FSystemMessageType = QStringLiteral("\"LOGOUT\""); }

TEchoOrder::TEchoOrder() { FSystemMessageType = QStringLiteral("\"ECHO\""); }

// Sends the computer's name as the envelope's "data"; as there is no kind or verb, no "order"
// member appears.
std::unique_ptr<TEchoOrder> TEchoOrder::CreateFor() {
  std::unique_ptr<TEchoOrder> order = PMake<TEchoOrder>();
  QString data;
  AddString(data, QStringLiteral("hostname"), GetComputerNameText());
  order->FTopLevelData = braced(data);
  return order;
}

// Needs no factory, since the type alone makes the message, as with the logout.
TDbListOrder::TDbListOrder() { FSystemMessageType = QStringLiteral("\"GET_DB_LIST\""); }
