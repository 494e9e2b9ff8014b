/*
 * Gathers what a support report needs and hands it to the HTTP mail client. SendSupportReport
 * drives the rest: CollectFacts fills a facts structure and a user-data structure,
 * CollectBrowseFacts adds the current browse to the latter, and TakeScreenshot supplies the
 * picture when the report asks for one. The user data ends up as JSON inside the facts, while the
 * company and user names travel beside it. Most reads are wrapped so that an exception leaves just
 * that item empty. The row command and the block revisions are skipped while the main link is
 * busy, and password members are cut from the row JSON before it joins the report.
 */
#include "app/SupportMailClient.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QWidget>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/Commands.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "editing/TextValues.h"
#include "filters/ConditionFilters.h"
#include "filters/Conditions.h"
#include "forms/LayoutForm.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "options/Actions.h"
#include "options/OptionManager.h"
#include "options/OptionRowCommands.h"
#include "serverlink/Answers.h"
#include "serverlink/ServiceClients.h"
#include "shell/BrowseManager.h"
#include "shell/MainWindow.h"
#include "ui/UIGraphics.h"

namespace {

// Empty both when there is no user row and when the row has no child under that key, so the caller
// needs no checks of its own.
QString UserField(TTableRowDstAbs* user, const char* key) {
  if (!user) return QString();
  TJsonValue* value = user->FindChild(QString::fromLatin1(key));
  return value ? value->GetString() : QString();
}

// A null picture gives an empty array, which the screenshot code treats as having no picture. The
// buffer writes straight into the local array, so nothing touches the disk.
QByteArray Jpeg(const QImage& picture) {
  if (picture.isNull()) return QByteArray();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG", 80);
  return jpeg;
}

// The manager as the window the row-information command runs for; it changes nothing there.
class TReportCommandWindow : public ICommandWindow {
public:
  // Holds a reference only, so the manager must outlive this window; RowInfo keeps both within one
  // call.
  explicit TReportCommandWindow(TOptionManager& manager) : FManager(manager) {}
  qint64 OptionId() override { return FManager.GetOptionId(); }
  IContextWindow* ContextWindow() override { return &FManager; }
  ICommandWindow* ParentWindow() override { return nullptr; }
  void ClearSelection() override {}
  bool HasSelection() override { return FManager.HasSelection(); }
  // The command gets its rows through SetContext, so no grid rows are offered here.
  QList<TTableRowDstAbs*> AllGridRows() override { return {}; }
  // Answers true without looking at the manager, and the refresh and notify methods around it are
  // empty, so collecting a report neither posts the user's unfinished edit nor redraws the form.
  bool CheckPendingRow() override { return true; }
  void BeginComponentUpdate() override {}
  void EndComponentUpdate() override {}
  void FullRefresh() override {}
  bool RefreshHostForm() override { return false; }
  void NotifyActRowChanged() override {}

private:
  TOptionManager& FManager;
};

// The first manager of the browse's layout whose component has the focus.
TOptionManager* ActiveOptionManager(TBrowseProxyAbs* browse) {
  // A failed cast gives null, so a browse without such a layout yields no manager, and entries of
  // another type are passed over in the loop.
  auto* layout = dynamic_cast<TLayoutAbs*>(browse->GetLayout());
  if (!layout) return nullptr;
  for (TPObject* object : layout->OptionManagers) {
    auto* manager = dynamic_cast<TOptionManager*>(object);
    IOptionComponent* component = manager ? manager->GetOptionComponent() : nullptr;
    if (component && component->IsActive()) return manager;
  }
  return nullptr;
}

// The SQL text of the model's filter of the given kind. A missing filter, an inactive one and one
// whose condition is not an ICondition all give an empty string, so a condition that is set but
// switched off does not appear in the report.
QString ConditionText(TDataBaseModelDst* model, TModelFilterKind kind) {
  auto* filter = dynamic_cast<TConditionFilter*>(model->GetFilter(kind));
  if (!filter || !filter->IsActive()) return QString();
  auto* condition = dynamic_cast<ICondition*>(filter->GetCondition());
  return condition ? condition->GetSqlText() : QString();
}

QString RowInfo(TOptionManager& manager, const QList<TTableRowDstAbs*>& rows) {
  // A report made inside an exchange may not start another on the same link.
  if (rows.isEmpty() || Service<IMainLinkState>().IsBusy()) return QString();
  // Declared before the command, which is given its address, so it is destroyed after the command.
  TReportCommandWindow window(manager);
  TCustomCommand command;
  command.SetCommandName(QStringLiteral("show_row_info"));
  command.SetCommandId(26);
  // The command only fetches a text here; the user's window must not be refreshed because a report
  // is being made.
  command.SetRefreshAfterAnswer(false);
  command.SetContext(&window, &rows);
  std::unique_ptr<TAnswer> answer = command.Execute();
  // The text counts only when an answer came and reports success; otherwise the report carries an
  // empty row information.
  return answer && answer->success ? answer->msg : QString();
}

// A value counts as a password by its own type or by the domain of its field, so one stored as
// another data type is still recognised. The value must not be null; a value whose field is not a
// TFieldDst is judged by its type alone.
bool IsPassword(TDataDstAbs* value) {
  if (dynamic_cast<TPasswordData*>(value)) return true;
  auto* field = dynamic_cast<TFieldDst*>(value->GetField());
  return field && dynamic_cast<TPasswordDomain*>(field->GetDomain());
}

// Removes the named members at every depth, changing the value in place. With the key "pwd",
// {"a":{"pwd":"x","n":1}} becomes {"a":{"n":1}}. Scalars are left as they are.
void DropMembers(QJsonValue& value, const QSet<QString>& keys) {
  if (value.isArray()) {
    QJsonArray array = value.toArray();
    for (QJsonValueRef item : array) {
      // Qt's JSON containers hand out values, not references into the tree, so a changed copy has
      // to be written back at each level or the removal would be lost.
      QJsonValue copy = item;
      DropMembers(copy, keys);
      item = copy;
    }
    value = array;
  } else if (value.isObject()) {
    QJsonObject object = value.toObject();
    // Removing first means the loop below does not descend into members that are going anyway, and
    // no member is removed while the iterator is in use.
    for (const QString& key : keys) object.remove(key);
    for (auto it = object.begin(); it != object.end(); ++it) {
      QJsonValue copy = it.value();
      DropMembers(copy, keys);
      it.value() = copy;
    }
    value = object;
  }
}

// The row's universal JSON without its passwords, whatever their members are called; a row
// whose password would still show is left out.
QString RowJsonWithoutPasswords(TTableRowDstAbs* row) {
  const QString json = row->GetUniversalJson();
  // Keys drive the removal; the values are kept for the check afterwards, since the same text may
  // also stand under another member. An empty password is not kept, because every string contains
  // the empty one and the row would be rejected for nothing.
  QSet<QString> keys;
  QStringList secrets;
  for (int i = 0; i < row->GetValueCount(); ++i) {
    TDataDstAbs* value = row->GetValue(i);
    if (!value || !IsPassword(value)) continue;
    keys.insert(value->GetKey());
    if (!value->GetString().isEmpty()) secrets << value->GetString();
  }
  // A row without password values keeps its JSON exactly as produced, without being parsed and
  // written again.
  if (keys.isEmpty()) return json;
  QJsonValue parsed = QJsonDocument::fromJson(json.toUtf8()).object();
  DropMembers(parsed, keys);
  const QString cleaned =
      QString::fromUtf8(QJsonDocument(parsed.toObject()).toJson(QJsonDocument::Compact));
  // With the password "abc1" removed from its own member but repeated in a note such as "login
  // abc1", the whole row becomes an empty string. The caller still appends that string to its
  // list.
  for (const QString& secret : secrets)
    if (cleaned.contains(secret)) return QString();
  return cleaned;
}

}  // namespace

// Matches rows by the option's name, not its id. Two matching rows, block "a" at 3 and block "b"
// at 7, give "a = 3, b = 7"; no matching row gives an empty string, which differs from the failure
// text.
QString TSupportMailClient::GetOptionBlockInfo(TSysOptionDst* option) {
  if (Service<IMainLinkState>().IsBusy())
    return QStringLiteral(
        "Wysyłka podczas użycia TCPIPConnector - nie możliwe pobranie "
        "THttpMailProxyClient.GetOptionBlockInfo. ");
  const QString failure =
      QStringLiteral("Podczas pobierania THttpMailProxyClient.GetOptionBlockInfo wyszedł błąd.");
  try {
    TDataBaseDst* descriptor = TDataBaseDst::Instance();
    if (!descriptor || !option) return failure;
    TTableRef blocks = descriptor->GetTable(49);
    if (!blocks) return failure;
    const QString name = option->GetOptionName();
    QStringList entries;
    for (int i = 0; i < blocks->GetRowCount(); ++i) {
      TTableRowDstAbs* row = blocks->GetRow(i);
      TDataDstAbs* optionName = row ? row->GetValueByName(QStringLiteral("option")) : nullptr;
      // Skips a missing row as well as another option's, so the row is known to exist when it is
      // read below.
      if (!optionName || optionName->GetString() != name) continue;
      TDataDstAbs* block = row->GetValueByName(QStringLiteral("block"));
      TDataDstAbs* rev = row->GetValueByName(QStringLiteral("rev"));
      entries << (block ? block->GetString() : QString()) + QStringLiteral(" = ") +
                     (rev ? rev->GetString() : QString());
    }
    return entries.join(QStringLiteral(", "));
  } catch (...) {
    // An exception turns into the same text as a missing descriptor, option or table, so the
    // report says the reading failed instead of being stopped by it.
    return failure;
  }
}

QByteArray TSupportMailClient::TakeScreenshot() {
  // The report window has just been hidden; the screen shows what the user saw before it.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QByteArray jpeg = CaptureScreenAsJpeg();
  // A real platform's capture is final once it holds data. An empty capture, or the offscreen
  // platform, goes on to the main window, which is rendered by the widget itself and needs no
  // screen pixels.
  if (!jpeg.isEmpty() && QGuiApplication::platformName() != QLatin1String("offscreen")) return jpeg;
  // Offscreen the screen holds no pixels of its own: the main window stands for it.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
      return Jpeg(widget->grab().toImage());
  // No visible main window was found, so whatever the capture gave is returned, possibly empty.
  return jpeg;
}

TSupportMailFacts TSupportMailClient::CollectFacts(const QString& userEmail) {
  TSupportMailFacts facts;
  facts.companyNumber = GetCompanyDatabaseNumber();
  TSupportUserData data;
  data.dbnum = facts.companyNumber;
  data.userEmail = userEmail;
  // Each fact is worth its try: a report about a failure must not fail on the failure.
  auto tryRead = [](auto read) {
    try {
      read();
    } catch (...) {}
  };
  tryRead([&] { data.connectorid = GetConnectedId(); });
  tryRead([&] { data.programVersion = GetProgramVersion(); });
  tryRead([&] { data.userlogin = GetUserLogin(); });
  tryRead([&] { data.compname = GetLocalComputerName(); });
  tryRead([&] { data.lastSynch = GetSyncTimeText(); });
  // Zero stands for no action executed yet; the field then stays empty instead of reading "0".
  if (TActionPerformAbs::LastExecutedActionId != 0)
    data.lastIdSysAction = QString::number(TActionPerformAbs::LastExecutedActionId);
  if (TMainFormMDI* main = TMainFormMDI::Current()) {
    tryRead([&] { data.version = GetBuildText(); });
    TBrowseManager* browses = main->BrowseManager();
    // The browse is optional: without a browse manager or an open browse, the report still carries
    // the user and program data.
    TBrowseProxyAbs* browse = browses ? browses->CurrentBrowse() : nullptr;
    if (browse) tryRead([&] { CollectBrowseFacts(browse, data); });
  }
  // Without an installed descriptor the company and user names stay empty. They are read in two
  // separate tries, so a failure in one does not cost the other.
  if (TDataBaseDst* descriptor = TDataBaseDst::Instance()) {
    tryRead([&] {
      if (TDataDstAbs* name = descriptor->GetSysParamValue(2))
        facts.companyName = name->GetString();
    });
    tryRead([&] {
      TAccessRight* rights = TAccessRight::Installed();
      TTableRowDstAbs* user = rights ? descriptor->GetSysUserRow(rights->GetUserId()) : nullptr;
      facts.firstName = UserField(user, "first_name");
      facts.lastName = UserField(user, "last_name");
    });
  }
  // Must come last: it turns the collected data into JSON, and anything set in it afterwards would
  // not reach the report.
  facts.userDataJson = BuildSupportUserDataJson(data);
  return facts;
}

void TSupportMailClient::CollectBrowseFacts(TBrowseProxyAbs* browse, TSupportUserData& data) {
  auto tryRead = [](auto read) {
    try {
      read();
    } catch (...) {}
  };
  // Read before looking for the focused manager, so the action is reported even when no component
  // of the browse is active.
  tryRead([&] {
    if (TSysActionDst* action = browse->GetActionRow()) {
      data.browseActionName = action->GetName();
      data.browseActionId = QString::number(action->GetRowId());
    }
  });
  TOptionManager* manager = nullptr;
  tryRead([&] { manager = ActiveOptionManager(browse); });
  if (!manager) return;
  tryRead([&] {
    if (TSysOptionDst* option = manager->GetOptionDefinition()) {
      data.editOptionName = option->GetOptionName();
      data.editOptionId = QString::number(option->GetRowId());
    }
  });
  tryRead([&] { data.editOptionBlockInfo = GetOptionBlockInfo(manager->GetOptionDefinition()); });
  tryRead([&] {
    TDataBaseModelDst* model = manager->GetModel();
    if (!model) return;
    data.editOptionFilter = DescribeOptionFilter(
        ConditionText(model, TModelFilterKind::fkCondition),
        ConditionText(model, TModelFilterKind::fkMaster), manager->GetSearchText());
  });
  // Declared outside the tries because the two steps below share it. If reading the rows fails it
  // stays empty, and RowInfo then sends no command.
  QList<TTableRowDstAbs*> rows;
  tryRead([&] { rows = TOptionRowCommands::TargetRows(*manager); });
  tryRead([&] { data.editOptionRowInfo = RowInfo(*manager, rows); });
  tryRead([&] {
    data.rowsSelected = manager->HasSelection();
    // An exception in one row ends the loop, but the rows already added stay in the report.
    for (TTableRowDstAbs* row : rows) data.rows.push_back(RowJsonWithoutPasswords(row));
  });
}

QString TSupportMailClient::SendSupportReport(const TSupportReport& report) {
  THttpMailProxyClient client;
  client.Http().SetCaFile(FCaFile);
  client.SetScreenshot(report.screenshot);
  TSupportMailFacts facts = CollectFacts(report.returnEmail);
  // Taken after the facts, because it processes pending events and those could change what the
  // facts describe.
  if (report.screenshot) facts.screenshot = TakeScreenshot();
  try {
    return client.SendSupportMail(report.errorText, report.userText, report.baseAddress,
                                  report.titlePrefix, report.returnEmail, report.log, facts);
  } catch (const ETlsMissing& error) {
    // The client's exception becomes the one the caller sees, with the same message; other
    // exceptions pass through unchanged.
    throw ETlsUnavailable(error.Message());
  }
}
