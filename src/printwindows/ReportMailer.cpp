/*
 * Sends the PDFs of a made report by e-mail. SendReport collects defaults from the mail settings,
 * the user's row, the act row and the message template, lets the user change them in a modal form,
 * and only then writes the PDFs to a temporary folder and hands them to TReportMailing::Send.
 * TMailDialogValues carries the choices into the form and back, while the prefill facts stay
 * unchanged and are used again for confirming and for the choice between one message a row and one
 * for all. WriteRows groups the files by printed row and asks a callback for the addressees of
 * each, and MarkSent is the callback that reports rows as printed.
 */
#include "printwindows/ReportMailer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/EditBuffer.h"
#include "editing/ParserTextVariable.h"
#include "editing/TextValues.h"
#include "forms/FormEdit.h"
#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"
#include "print/ReportMaker.h"
#include "serverlink/MailSender.h"
#include "ui/IVelmora.h"

namespace {

// These ids hold a package number in the upper 32 bits and a local number in the lower ones: 2 <<
// 32 is 8589934592, so kMailSettingsParam is 8589934611. The conversion to qint64 has to come
// before the shift, because a 32-bit int cannot be shifted by 32.
constexpr qint64 kPackage2 = qint64(2) << 32;
constexpr qint64 kMailSettingsParam = kPackage2 + 19;
constexpr qint64 kMailFormId = kPackage2 + 87;
constexpr qint64 kCustomerOption = kPackage2 + 2;
constexpr qint64 kMessageTemplateOption = 67;
constexpr qint64 kMailCommandId = 43;

// A missing descriptor and a missing parameter both give an empty text, so callers need no null
// check of their own.
QString ParamText(TDataBaseDst* descriptor, qint64 id) {
  TDataDstAbs* value = descriptor ? descriptor->GetSysParamValue(id) : nullptr;
  return value ? value->GetString() : QString();
}

// The customer's address, named by the row's "id_customer".
QString CustomerEmail(TDataBaseDst* descriptor, TTableRowDstAbs* row) {
  // Not every printed table has a customer column, so the column is looked for before it is read.
  // No column, id 0 and an unknown customer all end in an empty address, not in an error.
  if (!descriptor || !row || !row->FindChild(QStringLiteral("id_customer"))) return QString();
  const qint64 id = row->GetChildInteger(QStringLiteral("id_customer"));
  if (id == 0) return QString();
  TTableRowDstAbs* customer = descriptor->GetRow(id, kCustomerOption);
  return customer ? customer->GetChildString(QStringLiteral("email")).trimmed() : QString();
}

// The message template of the printed row: the one the report's template script names for the
// row, else the report's own.
TTableRowDstAbs* TemplateRow(TDataBaseDst* descriptor, TSysReportDst* report,
                             TTableRowDstAbs* row) {
  if (!descriptor || !report) return nullptr;
  qint64 id = 0;
  const qint64 scriptId = report->GetChildInteger(QStringLiteral("id_sys_script_template-email"));
  // The script decides only when its text gives a positive number. An empty, zero or negative
  // result leaves the choice to the fixed template id read below, and if that is not positive
  // either, there is no template.
  if (scriptId > 0) {
    QString result;
    // Without a row the script still runs, with an empty row context.
    TScriptRequests::GetScriptResult(row ? TScriptRequests::GetRowContextJson(row) : QString(),
                                     QString(), result, scriptId);
    if (!result.trimmed().isEmpty()) id = TextToInt64Trunc(result.trimmed());
  }
  if (id <= 0) id = report->GetChildInteger(QStringLiteral("id_sys_message_template-email"));
  return id > 0 ? descriptor->GetRow(id, kMessageTemplateOption) : nullptr;
}

// The template's receiver, its text variables taken from the printed row.
QString TemplateReceiver(TTableRowDstAbs* templateRow, TTableRowDstAbs* row, TPObject* manager) {
  const QString path = templateRow
                           ? templateRow->GetChildString(QStringLiteral("receiver_path")).trimmed()
                           : QString();
  // Covers both a missing template and a template whose receiver is blank.
  if (path.isEmpty()) return QString();
  TTextVariableContext context;
  context.ActRow = row;
  context.OptionManager = manager;
  // Variables without a value are not to be kept, since their raw text would be no usable address.
  context.KeepUnresolved = false;
  return TParserTextVariable::ExpandTextVariables(path, context).trimmed();
}

// A field that the server's form does not define is skipped, so the same calls serve forms with
// fewer fields.
void SetField(TDataEditManager* buffer, const QString& name, const QString& text) {
  if (TDataDstAbs* value = buffer ? buffer->GetValueByName(name) : nullptr) value->SetText(text);
}

// Flags go into the buffer as text: "1" when set, an empty text when clear.
void SetFlagField(TDataEditManager* buffer, const QString& name, bool flag) {
  SetField(buffer, name, flag ? QStringLiteral("1") : QString());
}

// The mail dialog over the server's form; false when it is missing or cancelled.
bool ShowMailDialog(TMailDialogValues& values) {
  std::unique_ptr<TStandardFormEdit> window = TStandardFormEdit::CreateForFormEdit(0, kMailFormId);
  if (!window) {
    ShowInfo(
        QStringLiteral("Wysyłka wiadomości e-mail nie jest możliwa!<br>Należy "
                       "zaktualizować program do najnowszej wersji"));
    return false;
  }
  // The buffer is taken from the window, which is handed over to TakeConfirmedData below. After
  // that only the change handler uses this pointer, while the dialog runs.
  TDataEditManager* buffer = window->EditBuffer;
  SetField(buffer, QStringLiteral("id_customer"), values.idCustomer);
  SetFlagField(buffer, QStringLiteral("use_email"), values.useEmail);
  // Without a template the field is left as the form itself fills it, instead of showing an id of
  // 0.
  if (values.emailTemplateId > 0)
    SetField(buffer, QStringLiteral("id_sys_message_template-email"),
             QString::number(values.emailTemplateId));
  SetField(buffer, QStringLiteral("topic"), values.topic);
  SetField(buffer, QStringLiteral("message"), values.message);
  SetFlagField(buffer, QStringLiteral("use_client_server"), values.useClientServer);
  SetFlagField(buffer, QStringLiteral("use_velmora_server"), values.useVelmoraServer);
  SetField(buffer, QStringLiteral("sender_email"), values.senderEmail);
  SetField(buffer, QStringLiteral("email"), values.email);
  // The lock only adds the read-only state: with a false flag, a field that the form already
  // declares read-only stays so.
  const auto lock = [buffer](const char* name, bool readOnly) {
    if (TDataDstAbs* value = buffer ? buffer->GetValueByName(QLatin1String(name)) : nullptr)
      if (readOnly) value->SetReadOnly(true);
  };
  lock("use_client_server", values.clientServerReadOnly);
  lock("use_velmora_server", values.velmoraServerReadOnly);
  lock("id_customer", values.customerReadOnly);
  lock("email", values.emailReadOnly);
  // The addressee may be a list of addresses separated by ",".
  if (auto* email = dynamic_cast<TEmailData*>(
          buffer ? buffer->GetValueByName(QStringLiteral("email")) : nullptr))
    email->SetAllowsSeveral(true);
  // While the dialog is open, the two server switches follow each other.
  bool following = false;
  // The handler is installed after the prefill, so the SetField calls above do not run it. It
  // captures values and following by reference, so it may run only while this function is active,
  // which the modal call below ensures.
  if (buffer)
    buffer->OnValueChanged = [buffer, &values, &following](TDataDstAbs* value) {
      TDataDefinition* definition = value ? value->GetDefinition() : nullptr;
      // Writing the other switch below can raise this event again. The following flag stops that
      // second call, otherwise the two switches would keep setting each other.
      if (following || !definition) return;
      const bool client = definition->Name == QLatin1String("use_client_server");
      if (!client && definition->Name != QLatin1String("use_velmora_server")) return;
      // Only the switch that changed is read from the form. The other keeps its last known state
      // until ServerSwitchChanged settles the pair, and that settled state is then written back to
      // the field.
      values.useClientServer = client ? value->GetBoolean() : values.useClientServer;
      values.useVelmoraServer = client ? values.useVelmoraServer : value->GetBoolean();
      TMailDialogRules::ServerSwitchChanged(values, client);
      following = true;
      SetFlagField(
          buffer,
          client ? QStringLiteral("use_velmora_server") : QStringLiteral("use_client_server"),
          client ? values.useVelmoraServer : values.useClientServer);
      following = false;
    };
  TFormEditThemeOverride theme;
  theme.Title = QStringLiteral("Wysyłka elektroniczna dokumentów");
  // The returned tree is owned by data, and form and edited only point into it, so data has to
  // live until the last value is read.
  std::unique_ptr<TJsonValue> data =
      TStandardFormEdit::TakeConfirmedData(std::move(window), &theme);
  TJsonValue* form = data ? data->FindChild(QStringLiteral("form_edit_data")) : nullptr;
  TJsonValue* edited = form ? form->FindChild(QStringLiteral("edited_data")) : nullptr;
  // A cancelled dialog leaves no edited data. The switch handler may already have changed the two
  // server flags in values by then, so the caller must drop values when the result is false.
  if (!edited) return false;
  auto text = [&](const char* key) { return edited->GetChildString(QString::fromLatin1(key)); };
  auto flag = [&](const char* key) { return edited->GetChildBoolean(QString::fromLatin1(key)); };
  auto id = [&](const char* key) { return edited->GetChildInteger(QString::fromLatin1(key)); };
  values.useEmail = flag("use_email");
  values.useEdi = flag("use_edi");
  values.useSms = flag("use_sms");
  values.emailTemplateId = id("id_sys_message_template-email");
  values.ediTemplateId = id("id_sys_message_template-edi");
  values.smsTemplateId = id("id_sys_message_template-sms");
  values.topic = text("topic");
  values.message = text("message");
  values.useClientServer = flag("use_client_server");
  values.useVelmoraServer = flag("use_velmora_server");
  values.senderEmail = text("sender_email");
  // A locked address keeps its prefilled value, whatever the form returns for the field.
  if (!values.emailReadOnly) values.email = text("email");
  return true;
}

// The server hears of each row as it is sent: in per-row sending of that row (the rows sent
// before a failure stay recorded), otherwise of the act row once.
void MarkSent(TReportMaker* maker, const TMailRow& row, bool perRow) {
  // With one sending for all rows, the mail row passed in plays no part.
  if (!perRow) {
    maker->MarkRowsPrinted(QStringLiteral("email"), false);
    return;
  }
  TDataBaseModelDst* model = maker->Model();
  // The mail row carries only an id, so the grid row is looked up in the model at the time of
  // marking. A mail row without a reference, or one whose id is not in the grid, is left unmarked.
  IGridRow* gridRow = model && row.row ? model->FindGridRow(row.row->rowId) : nullptr;
  if (!gridRow) return;
  // The maker's print row is replaced just for the marking and then put back, so that the maker
  // finds the state it had before the sending.
  IGridRow* printRow = maker->GetPrintRow();
  maker->SetPrintRow(gridRow);
  maker->MarkRowsPrinted(QStringLiteral("email"), true);
  maker->SetPrintRow(printRow);
}

}  // namespace

TMailSettings TReportMailer::ReadMailSettings(TDataBaseDst* descriptor) {
  return TMailSettings::FromJson(ParamText(descriptor, kMailSettingsParam));
}

// Files are grouped by their row pointer, and a null row forms a group of its own. A position in
// seen is also the position in rows, so the two must grow together. For example, files of rows A,
// B, A go to folders 1, 2 and 1 and give two mail rows, the first with two documents.
std::vector<TMailRow> TReportMailer::WriteRows(const std::vector<TReportFile>& files,
                                               const QString& folder,
                                               const TRowFactsReader& facts) {
  std::vector<TMailRow> rows;
  std::vector<TTableRowDstAbs*> seen;
  for (const TReportFile& file : files) {
    std::size_t index = 0;
    while (index < seen.size() && seen[index] != file.Row) ++index;
    if (index == seen.size()) {
      seen.push_back(file.Row);
      TMailRow row;
      // The facts are read at the first file of a row, so a row with several files costs one
      // template and customer lookup. Without a reader they stay empty.
      const TRowFacts rowFacts = facts ? facts(file.Row) : TRowFacts();
      row.label = rowFacts.label;
      row.customerEmail = rowFacts.customerEmail;
      row.templateReceiver = rowFacts.templateReceiver;
      // A file without a row gets no reference, even if the reader supplied one, so MarkSent has
      // no single row to mark for it.
      if (file.Row) row.row = rowFacts.ref;
      rows.push_back(std::move(row));
    }
    const QString rowFolder = QDir(folder).filePath(QString::number(index + 1));
    if (!QDir().mkpath(rowFolder))
      throw EMailSendError(QStringLiteral("Nie można utworzyć folderu ") + rowFolder);
    const QString path = QDir(rowFolder).filePath(file.Name);
    QFile out(path);
    // A short write fails just like a failed open, so that a cut PDF is not attached. As all files
    // are written before Send is called, the exception stops the sending before the first message.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(file.Pdf) != file.Pdf.size())
      throw EMailSendError(QStringLiteral("Nie można zapisać pliku ") + path);
    rows[index].documents.push_back({file.Name, path});
  }
  return rows;
}

// True means that at least one message was sent, even if others were not. A missing maker, no
// files, a cancelled dialog and a mail error give false.
bool TReportMailer::SendReport(TReportMaker* maker, const std::vector<TReportFile>& files) {
  if (!maker || files.empty()) return false;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysReportDst* report = maker->Report();
  const TMailSettings settings = ReadMailSettings(descriptor);

  TMailDialogRules::TPrefill prefill;
  QString bcc;
  // Subject, body and bcc are filled in place. The bcc is not shown in the dialog and goes
  // straight to Confirm.
  TReportMailing::GetMailDefaults(settings, GetCompanyDisplayName(), prefill.subject, prefill.body,
                                  bcc);
  QString userEmail;
  // Without installed rights, a descriptor or a user row the address stays empty, and the sender
  // is worked out from the remaining inputs.
  if (TAccessRight* rights = TAccessRight::Installed(); rights && descriptor)
    if (TTableRowDstAbs* user = descriptor->GetSysUserRow(rights->GetUserId()))
      userEmail = user->GetChildString(QStringLiteral("email"));
  prefill.sender =
      TReportMailing::GetSenderAddress(userEmail, IsCompanyInMailLayoutList(), settings);
  prefill.mailConfigured = settings.IsMailConfigured();
  // As the maker made the files: one set a checked row.
  prefill.perRow = maker->ReportType == 2 && maker->SelectionMode && maker->PrintsCheckedRows();

  TDataBaseModelDst* model = maker->Model();
  TTableRowDstAbs* actRow = model ? model->GetActRow() : nullptr;
  // The dialog shows one set of defaults for the whole sending, so address and template are taken
  // from the row of the first file, or from the act row when that file has none.
  TTableRowDstAbs* firstRow = files.front().Row ? files.front().Row : actRow;
  TTableRowDstAbs* templateRow = TemplateRow(descriptor, report, firstRow);
  // Declared outside the condition because prefill keeps a pointer to it and is used again by
  // Confirm after the dialog.
  TEmailTemplateToPrint messageTemplate;
  if (templateRow) {
    messageTemplate.id = templateRow->GetRowId();
    messageTemplate.title = templateRow->GetChildString(QStringLiteral("title"));
    messageTemplate.contents = templateRow->GetChildString(QStringLiteral("contents"));
    prefill.messageTemplate = &messageTemplate;
  }
  if (actRow && actRow->FindChild(QStringLiteral("id_customer")))
    prefill.customerId = actRow->GetChildString(QStringLiteral("id_customer"));
  prefill.customerEmail = CustomerEmail(descriptor, firstRow);
  prefill.templateReceiver = TemplateReceiver(templateRow, firstRow, maker->OptionManager());

  TMailDialogValues values = TMailDialogRules::Prefill(prefill);
  if (!ShowMailDialog(values)) return false;
  const TMailChoice choice = TMailDialogRules::Confirm(values, prefill, bcc);

  const qint64 optionId = model ? model->GetOptionId() : 0;
  // WriteRows calls this once for each distinct row. A null row takes its label and addresses from
  // the act row but gets no reference. The lambda refers to locals of this function, so it must
  // not be kept after the call.
  auto facts = [&](TTableRowDstAbs* row) {
    TRowFacts rowFacts;
    TTableRowDstAbs* source = row ? row : actRow;
    rowFacts.label = source ? source->GetChildString(QStringLiteral("number")) : QString();
    // A row without a number is labelled with the report's name.
    if (rowFacts.label.isEmpty() && report) rowFacts.label = report->GetName();
    rowFacts.customerEmail = CustomerEmail(descriptor, source);
    // Each row's template is chosen for that row.
    TTableRowDstAbs* rowTemplate =
        source == firstRow ? templateRow : TemplateRow(descriptor, report, source);
    rowFacts.templateReceiver = TemplateReceiver(rowTemplate, source, maker->OptionManager());
    if (row) rowFacts.ref = {optionId, row->GetRowId()};
    return rowFacts;
  };

  // Declared outside the try block so that the result can be shown after the temporary folder is
  // gone.
  TMailOutcome outcome;
  try {
    // QTemporaryDir replaces the X letters to get a unique name and deletes the folder with its
    // content at the end of the try block. The mail rows hold paths into it, so the sending has to
    // finish inside the block.
    QTemporaryDir folder(QDir(GetTempFolder()).filePath(QStringLiteral("mail-XXXXXX")));
    if (!folder.isValid())
      throw EMailSendError(QStringLiteral("Nie można utworzyć folderu tymczasowego"));
    const std::vector<TMailRow> rows = WriteRows(files, folder.path(), facts);
    TMailTransports transports(settings);
    // The parameter may hold the service's whole address; the client names "forwarddoc" itself.
    transports.serviceBaseAddress = descriptor ? descriptor->GetForwardDocBaseUrl() : QString();
    transports.reportId = report ? report->GetRowId() : 0;
    if (TSysCommandDst* command = descriptor ? descriptor->GetSysCommand(kMailCommandId) : nullptr)
      transports.commandName = command->GetName();
    // The trust store named by OpenSSL's own variable stands in for the system's, as it does
    // for other programs on the machine; libcurl itself reads only its built-in bundle.
    transports.caFile = caFile.isEmpty() ? qEnvironmentVariable("SSL_CERT_FILE") : caFile;
    outcome =
        TReportMailing::Send(choice, rows, prefill.perRow, transports,
                             [&](const TMailRow& row) { MarkSent(maker, row, prefill.perRow); });
  } catch (const EMailSendError& error) {
    // Only mail errors end in a message here. Other exceptions pass on to the caller.
    ShowError(error.Message());
    return false;
  }
  ShowInfo(outcome.Message());
  return outcome.sent > 0;
}
