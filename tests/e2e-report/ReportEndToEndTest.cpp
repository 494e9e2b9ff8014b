// Against the demo server, signed in as demo: "Drukuj fakturę" on the current invoice opens the
// print options window; "Oryginał i kopia" with two copies saved as PDF into a folder asked once
// gives two files named by the company and the round, each holding the invoice's number,
// contractor and totals with its marking, on A4 by the program as author; the server counts the
// invoice printed as "pdf". Sent from the same window, the invoice reaches its customer's
// address at a local mail server with both PDFs, and the server counts it printed as "email";
// the message template the report's script chooses for the invoice fills the mail window.
// Two marked invoices saved as PDF give one file each, with its own invoice's lines, and the
// server hears of both. A print template chosen in the window reaches the PDF, and so does a
// component hidden in the configuration and saved through form 46. The markings' list opens by
// Alt+Down, and Escape closes the list, not the window.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtPdf/QPdfDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "LocalServers.h"
#include "ReportEndToEnd.h"
#include "datamodel/SysTables.h"
#include "foundation/JsonParser.h"

TEST_F(ReportEndToEnd, AnInvoiceSavedAsOriginalAndCopyGivesTwoMarkedPdfsAndIsCountedPrinted) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  TTableRowDstAbs* invoice = invoices->GetModel()->GetActRow();
  ASSERT_NE(invoice, nullptr);
  const qint64 invoiceId = invoice->GetRowId();

  TSysActionDst* printRow = descriptor->GetSysAction(12011);
  ASSERT_NE(printRow, nullptr);
  std::unique_ptr<TActionPerformAbs> print(runner.CreateActionPerformer(printRow));
  ASSERT_NE(dynamic_cast<TPrintAction*>(print.get()), nullptr);
  print->SetOptionManager(invoices);

  dialogs.Expect(QStringLiteral("TPrintReportForm"), TModalResult::Cancel,
                 [](const TModalRequest& request) {
                   auto* options = dynamic_cast<TPrintReportForm*>(request.window);
                   ASSERT_NE(options, nullptr);
                   TDataDstAbs* marking = options->Value(QStringLiteral("oryg_kind"));
                   ASSERT_NE(marking, nullptr);
                   // The demo's markings are the constant list the field names.
                   EXPECT_EQ(marking->GetDisplayText(), QStringLiteral("Bez oznaczenia"));
                   marking->SetText(QString::number(TReportMaker::kOriginalAndCopy));
                   options->Value(QStringLiteral("copy_count"))->SetText(QStringLiteral("2"));
                   options->Button(TPrintReportForm::bSavePdf)->click();
                 });
  // The saved files' paths are told before the options window closes.
  dialogs.Expect(QStringLiteral("Zapisano pliki PDF:"), TModalResult::Ok);
  EXPECT_TRUE(print->Execute());
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(save.Proposed, QStringList({"velmora_demo_faktura_oryginal.pdf"}));

  auto* invoiceRow = dynamic_cast<TTableRowDst*>(invoice);
  ASSERT_NE(invoiceRow, nullptr);
  TDataDstAbs* contractorName = invoiceRow->GetValueByPath(QStringLiteral("id_contractor.name"));
  const QString contractor = contractorName ? contractorName->GetString() : QString();
  EXPECT_FALSE(contractor.isEmpty());
  struct TCase {
    const char* file;
    const char* mark;
  } cases[] = {{"velmora_demo_faktura_oryginal.pdf", "Oryginał"},
               {"velmora_demo_faktura_kopia.pdf", "Kopia"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(QDir(folder.path()).filePath(QString::fromUtf8(c.file))),
              QPdfDocument::Error::None);
    const QString text = pdf.getAllText(0).text();
    for (const QString& part :
         {QStringLiteral("Faktura VAT"), QString::fromUtf8(c.mark), QStringLiteral("Do zapłaty"),
          QStringLiteral("Nabywca: ") + contractor})
      EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(pdf.metaData(QPdfDocument::MetaDataField::Author).toString(),
              QStringLiteral("Velmora"));
    EXPECT_EQ(pdf.pagePointSize(0).toSize(), QSize(595, 842));
  }

  std::unique_ptr<TTableDst> reread = TTableFactory::CreateTableWhere(
      QStringLiteral("id = ") + QString::number(invoiceId), false, 1004);
  ASSERT_TRUE(reread && reread->Count() == 1);
  TTableRowDstAbs* printed = reread->FindRowById(invoiceId);
  ASSERT_NE(printed, nullptr);
  TJsonValue* way = printed->FindChild(QStringLiteral("last_print_way"));
  ASSERT_NE(way, nullptr);
  EXPECT_EQ(way->GetString(), QStringLiteral("pdf"));
  EXPECT_EQ(Logged(QStringLiteral("\"print_way\":\"pdf\"")), 1);
  // The print reads its row with a lock; each lock is given back, so that no other user is
  // kept out of the invoice until this one signs out.
  const int locks = Logged(QStringLiteral("\"action\":\"select_and_lock\""));
  EXPECT_GT(locks, 0);
  EXPECT_EQ(Logged(QStringLiteral("\"action\":\"unlock\"")), locks);
}

TEST_F(ReportEndToEnd, AnInvoiceSentFromThePrintOptionsReachesItsCustomerWithBothPdfs) {
  TLocalServer server(QStringLiteral("smtp"));
  ASSERT_GT(server.Port(), 0);
  TReportMailer mailer;
  mailer.caFile = server.CaFile();
  standIns.Install<IReportMailer>(&mailer);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  // The company's mail server is the test's own.
  TDataDstAbs* mailSettings = descriptor->GetSysParamValue((qint64(2) << 32) + 19);
  ASSERT_NE(mailSettings, nullptr);
  mailSettings->SetText(
      QStringLiteral(R"([{"mail_config":[{"out_host":"127.0.0.1","out_port":%1,"user":"biuro",)"
                     R"("password":"Tajne!haslo1","sender_address":"faktury@velmora-demo.invalid",)"
                     R"("sender_name":"Velmora Demo Sp. z o.o."}],)"
                     R"("sender_email":"faktury@velmora-demo.invalid","title":"","text":"",)"
                     R"("bcc":""}])")
          .arg(server.Port()));
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  // An invoice of the customer whose documents go to faktury@zielarnia.invalid.
  TTableDst* table = invoices->GetModel()->GetTable();
  ASSERT_NE(table, nullptr);
  TTableRowDstAbs* invoice = nullptr;
  for (int i = 0; i < table->Count() && !invoice; ++i)
    if (table->GetRow(i)->GetChildInteger(QStringLiteral("id_customer")) == Company + 15500)
      invoice = table->GetRow(i);
  ASSERT_NE(invoice, nullptr);
  IGridRow* current = invoices->GetModel()->FindGridRow(invoice->GetRowId());
  ASSERT_NE(current, nullptr);
  invoices->GetModel()->SetActGridRow(current);
  const QString number = invoice->GetChildString(QStringLiteral("number"));

  TSysActionDst* printRow = descriptor->GetSysAction(12011);
  ASSERT_NE(printRow, nullptr);
  std::unique_ptr<TActionPerformAbs> print(runner.CreateActionPerformer(printRow));
  ASSERT_NE(print, nullptr);
  print->SetOptionManager(invoices);

  dialogs.Expect(QStringLiteral("TPrintReportForm"), TModalResult::Cancel,
                 [](const TModalRequest& request) {
                   auto* options = dynamic_cast<TPrintReportForm*>(request.window);
                   ASSERT_NE(options, nullptr);
                   options->Value(QStringLiteral("oryg_kind"))
                       ->SetText(QString::number(TReportMaker::kOriginalAndCopy));
                   TPActionSpeedButton* send = options->Button(TPrintReportForm::bSend);
                   ASSERT_TRUE(send && !send->isHidden());
                   send->click();
                 });
  // The server's form 2:87 asks how: it names the invoice's customer, and the user types the
  // address the invoice goes to.
  dialogs.Expect(
      QStringLiteral("TStandardFormEdit"), TModalResult::Ok, [](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_TRUE(window && window->EditBuffer);
        TDataEditManager* buffer = window->EditBuffer;
        TDataDstAbs* customer = buffer->GetValueByName(QStringLiteral("id_customer"));
        TDataDstAbs* email = buffer->GetValueByName(QStringLiteral("email"));
        ASSERT_TRUE(customer && email);
        EXPECT_EQ(customer->GetInt64(), Company + 15500);
        email->SetText(QStringLiteral("faktury@zielarnia.invalid"));
        // The company's mail server is configured: both ways open, each switch
        // turning the other off.
        TDataDstAbs* client = buffer->GetValueByName(QStringLiteral("use_client_server"));
        TDataDstAbs* service = buffer->GetValueByName(QStringLiteral("use_velmora_server"));
        ASSERT_TRUE(client && service);
        EXPECT_FALSE(client->IsReadOnly());
        EXPECT_FALSE(service->IsReadOnly());
        EXPECT_TRUE(client->GetBoolean());
        EXPECT_FALSE(service->GetBoolean());
        service->SetText(QStringLiteral("1"));
        EXPECT_FALSE(client->GetBoolean());
        client->SetText(QStringLiteral("1"));
        EXPECT_FALSE(service->GetBoolean());
        service->SetText(QStringLiteral("0"));
        EXPECT_TRUE(client->GetBoolean());
      });
  dialogs.Expect(QStringLiteral("Wysyłanie wiadomości zostało zakończone sukcesem"),
                 TModalResult::Ok);
  EXPECT_TRUE(print->Execute());
  EXPECT_TRUE(dialogs.AllAnswered());

  // The signed-in user, who has an address of their own, sends it.
  EXPECT_EQ(server.Read(QStringLiteral("envelope-0.txt")),
            QByteArray("from demo@demo.velmora.invalid\nto faktury@zielarnia.invalid\n"));
  const QJsonArray parts =
      server.Json(QStringLiteral("mail-0.eml.json"))[QStringLiteral("parts")].toArray();
  ASSERT_EQ(parts.size(), 3);
  struct TCase {
    const char* file;
    const char* mark;
  } cases[] = {{"velmora_demo_faktura_oryginal.pdf", "Oryginał"},
               {"velmora_demo_faktura_kopia.pdf", "Kopia"}};
  for (int i = 0; i < 2; ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(c.file);
    const QJsonObject part = parts[i + 1].toObject();
    EXPECT_EQ(part[QStringLiteral("filename")].toString(), QString::fromUtf8(c.file));
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(part[QStringLiteral("file")].toString()), QPdfDocument::Error::None);
    const QString text = pdf.getAllText(0).text();
    for (const QString& expected : {number, QString::fromUtf8(c.mark)})
      EXPECT_TRUE(text.contains(expected))
          << expected.toStdString() << " in " << text.toStdString();
  }
  EXPECT_EQ(Logged(QStringLiteral("\"print_way\":\"email\"")), 1);
}

// The report names a script that chooses the message template for the printed invoice, beside a
// template of its own: the mail window shows the chosen template's subject, text and receiver,
// and the report's own where the script chooses none.
TEST_F(ReportEndToEnd, TheMessageTemplateAScriptChoosesIsWhatTheMailWindowShows) {
  TReportMailer mailer;
  standIns.Install<IReportMailer>(&mailer);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  TTableRowDstAbs* report = descriptor->GetSysReport(12010);
  ASSERT_NE(report, nullptr);
  report->GetOrAddChild(QStringLiteral("id_sys_script_template-email"))->SetInt64(3601);
  report->GetOrAddChild(QStringLiteral("id_sys_message_template-email"))->SetInt64(Company + 15500);
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  TTableDst* table = invoices->GetModel()->GetTable();
  ASSERT_NE(table, nullptr);
  TSysActionDst* printRow = descriptor->GetSysAction(12011);
  ASSERT_NE(printRow, nullptr);
  const struct {
    const char* name;
    qint64 customer;
    qint64 chosen;
    const char* topic;
    const char* message;
    const char* receiver;
  } cases[] = {
      {"the customer booked by its accounting: the script's template", Company + 15500,
       Company + 15501, "Faktura do zaksięgowania",
       "Dzień dobry,<br>przesyłamy fakturę do zaksięgowania.", "ksiegowosc@zielarnia.invalid"},
      {"any other customer: the report's own template", Company + 15501, Company + 15500,
       "Faktura od Velmora Demo Sp. z o.o.",
       "Dzień dobry,<br>w załączeniu przesyłamy fakturę. Prosimy o terminową płatność.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTableRowDstAbs* invoice = nullptr;
    for (int i = 0; i < table->Count() && !invoice; ++i)
      if (table->GetRow(i)->GetChildInteger(QStringLiteral("id_customer")) == c.customer)
        invoice = table->GetRow(i);
    ASSERT_NE(invoice, nullptr);
    IGridRow* current = invoices->GetModel()->FindGridRow(invoice->GetRowId());
    ASSERT_NE(current, nullptr);
    invoices->GetModel()->SetActGridRow(current);
    const int scripts = Logged(QStringLiteral(R"("id":"3601")"));
    std::unique_ptr<TActionPerformAbs> print(runner.CreateActionPerformer(printRow));
    ASSERT_NE(print, nullptr);
    print->SetOptionManager(invoices);
    dialogs.Expect(QStringLiteral("TPrintReportForm"), TModalResult::Cancel,
                   [](const TModalRequest& request) {
                     auto* options = dynamic_cast<TPrintReportForm*>(request.window);
                     ASSERT_NE(options, nullptr);
                     TPActionSpeedButton* send = options->Button(TPrintReportForm::bSend);
                     ASSERT_TRUE(send && !send->isHidden());
                     send->click();
                   });
    // Looked at and cancelled: nothing is sent.
    dialogs.Expect(
        QStringLiteral("TStandardFormEdit"), TModalResult::Cancel,
        [&c](const TModalRequest& request) {
          auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
          ASSERT_TRUE(window && window->EditBuffer);
          auto text = [window](const char* name) {
            TDataDstAbs* value = window->EditBuffer->GetValueByName(QString::fromLatin1(name));
            return value ? value->GetString().toStdString() : std::string("<none>");
          };
          EXPECT_EQ(text("id_sys_message_template-email"), QString::number(c.chosen).toStdString());
          EXPECT_EQ(text("topic"), c.topic);
          EXPECT_EQ(text("message"), c.message);
          EXPECT_EQ(text("email"), c.receiver);
        });
    print->Execute();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(Logged(QStringLiteral(R"("id":"3601")")), scripts + 1)
        << "the script is asked for each printed invoice";
  }
  EXPECT_EQ(Logged(QStringLiteral("\"print_way\":\"email\"")), 0);
}

// Parameter 17 holding the service's whole address: two marked invoices go through the forward
// service, one request each to its "forwarddoc", each to its own customer, and the server hears
// of both as sent by e-mail, of the current invoice not.
TEST_F(ReportEndToEnd, MarkedInvoicesForwardedByTheServiceAreEachCountedSent) {
  TLocalServer service(QStringLiteral("https"));
  ASSERT_GT(service.Port(), 0);
  TReportMailer mailer;
  mailer.caFile = service.CaFile();
  standIns.Install<IReportMailer>(&mailer);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  // The demo leaves parameter 17 empty; here it holds the service's whole address.
  TTableRef params = descriptor->GetTable(TSysOptionDstTable::GetSysParamTableId());
  TTableRowDstAbs* forward = params ? params->FindRowById(17) : nullptr;
  ASSERT_NE(forward, nullptr);
  ASSERT_TRUE(TJsonParser::Parse(
      QStringLiteral(R"({"id":17,"name":"forwarddoc_url","param_domain":[{"caption":"Adres",)"
                     R"("id_sys_const_list-domain":1}],"value":"%1forwarddoc"})")
          .arg(service.BaseUrl()),
      forward));
  ASSERT_EQ(descriptor->GetSysParamValue(17)->GetString(),
            service.BaseUrl() + QStringLiteral("forwarddoc"));
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  TDataBaseModelDst* model = invoices->GetModel();
  TTableDst* table = model->GetTable();
  ASSERT_NE(table, nullptr);
  // One invoice of each customer with an address, and a third one left current.
  struct TMarked {
    qint64 customer;
    const char* email;
    qint64 id = 0;
  } marked[] = {{Company + 15500, "faktury@zielarnia.invalid"},
                {Company + 15501, "kontakt@kowalscy.invalid"}};
  qint64 current = 0;
  for (int i = 0; i < table->Count(); ++i) {
    TTableRowDstAbs* row = table->GetRow(i);
    bool taken = false;
    for (TMarked& m : marked)
      if (!taken && m.id == 0 &&
          row->GetChildInteger(QStringLiteral("id_customer")) == m.customer) {
        m.id = row->GetRowId();
        taken = true;
      }
    if (!taken && current == 0) current = row->GetRowId();
  }
  ASSERT_NE(current, 0);
  ASSERT_NE(model->FindGridRow(current), nullptr);
  model->SetActGridRow(model->FindGridRow(current));
  for (const TMarked& m : marked) {
    ASSERT_NE(m.id, 0) << m.email;
    ASSERT_NE(model->FindGridRow(m.id), nullptr);
    model->Selection().SelectRow(model->FindGridRow(m.id));
  }

  TSysActionDst* printRow = descriptor->GetSysAction(12011);
  ASSERT_NE(printRow, nullptr);
  std::unique_ptr<TActionPerformAbs> print(runner.CreateActionPerformer(printRow));
  ASSERT_NE(print, nullptr);
  print->SetOptionManager(invoices);
  dialogs.Expect(QStringLiteral("TPrintReportForm"), TModalResult::Cancel,
                 [](const TModalRequest& request) {
                   auto* options = dynamic_cast<TPrintReportForm*>(request.window);
                   ASSERT_NE(options, nullptr);
                   options->Value(QStringLiteral("checked_rows"))->SetBoolean(true);
                   options->Value(QStringLiteral("oryg_kind"))
                       ->SetText(QString::number(TReportMaker::kOriginalOnly));
                   options->Button(TPrintReportForm::bSend)->click();
                 });
  // The demo company's mail server is not configured: the service is chosen.
  dialogs.Expect(
      QStringLiteral("TStandardFormEdit"), TModalResult::Ok, [](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_TRUE(window && window->EditBuffer);
        TDataEditManager* buffer = window->EditBuffer;
        TDataDstAbs* service = buffer->GetValueByName(QStringLiteral("use_velmora_server"));
        ASSERT_NE(service, nullptr);
        EXPECT_TRUE(service->GetBoolean());
        // Neither way may be changed, and each row goes to its own customer, so the
        // window's customer and address are locked.
        for (const char* locked :
             {"use_velmora_server", "use_client_server", "id_customer", "email"}) {
          TDataDstAbs* value = buffer->GetValueByName(QLatin1String(locked));
          ASSERT_NE(value, nullptr) << locked;
          EXPECT_TRUE(value->IsReadOnly()) << locked;
        }
      });
  dialogs.Expect(QStringLiteral("Wysyłanie wiadomości zostało zakończone sukcesem"),
                 TModalResult::Ok);
  EXPECT_TRUE(print->Execute());
  EXPECT_TRUE(dialogs.AllAnswered());

  QStringList recipients;
  for (int i = 0; i < 2; ++i) {
    const TReceivedPost post = ParsePost(service.Read(QStringLiteral("post-%1.txt").arg(i)));
    EXPECT_EQ(post.path, QStringLiteral("/forwarddoc"));
    recipients.append(QString::fromUtf8(post.Decoded(QStringLiteral("recipient"))));
  }
  EXPECT_FALSE(service.Has(QStringLiteral("post-2.txt")));
  recipients.sort();
  EXPECT_EQ(recipients, QStringList({"faktury@zielarnia.invalid", "kontakt@kowalscy.invalid"}));

  EXPECT_EQ(Logged(QStringLiteral("\"print_way\":\"email\"")), 2);
  const auto printWay = [](qint64 id) {
    std::unique_ptr<TTableDst> reread =
        TTableFactory::CreateTableWhere(QStringLiteral("id = ") + QString::number(id), false, 1004);
    TTableRowDstAbs* row = reread ? reread->FindRowById(id) : nullptr;
    return row ? row->GetChildString(QStringLiteral("last_print_way")) : QStringLiteral("?");
  };
  for (const TMarked& m : marked) EXPECT_EQ(printWay(m.id), QStringLiteral("email")) << m.email;
  EXPECT_NE(printWay(current), QStringLiteral("email"));
}

TEST_F(ReportEndToEnd, MarkedInvoicesAreSavedOneFileEachAndEachIsCountedPrinted) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  TDataBaseModelDst* model = invoices->GetModel();
  TTableDst* table = model->GetTable();
  ASSERT_TRUE(table && table->Count() >= 3);
  // The second and third invoices are marked; the first stays current and unmarked.
  const qint64 current = table->GetRow(0)->GetRowId();
  ASSERT_NE(model->FindGridRow(current), nullptr);
  model->SetActGridRow(model->FindGridRow(current));
  QList<qint64> marked;
  QStringList numbers;
  for (int i : {1, 2}) {
    TTableRowDstAbs* row = table->GetRow(i);
    IGridRow* gridRow = model->FindGridRow(row->GetRowId());
    ASSERT_NE(gridRow, nullptr);
    model->Selection().SelectRow(gridRow);
    marked.append(row->GetRowId());
    numbers.append(row->GetChildString(QStringLiteral("number")));
  }

  TSysActionDst* printRow = descriptor->GetSysAction(12011);
  ASSERT_NE(printRow, nullptr);
  std::unique_ptr<TActionPerformAbs> print(runner.CreateActionPerformer(printRow));
  ASSERT_NE(print, nullptr);
  print->SetOptionManager(invoices);
  dialogs.Expect(QStringLiteral("TPrintReportForm"), TModalResult::Cancel,
                 [](const TModalRequest& request) {
                   auto* options = dynamic_cast<TPrintReportForm*>(request.window);
                   ASSERT_NE(options, nullptr);
                   // The marked rows are offered beside the current one, which is chosen.
                   TDataDstAbs* checked = options->Value(QStringLiteral("checked_rows"));
                   TDataDstAbs* act = options->Value(QStringLiteral("act_row"));
                   ASSERT_TRUE(checked && act);
                   EXPECT_FALSE(checked->GetBoolean());
                   EXPECT_TRUE(act->GetBoolean());
                   checked->SetBoolean(true);
                   EXPECT_FALSE(act->GetBoolean());
                   options->Value(QStringLiteral("oryg_kind"))
                       ->SetText(QString::number(TReportMaker::kOriginalOnly));
                   options->Button(TPrintReportForm::bSavePdf)->click();
                 });
  // The saved files' paths are told before the options window closes.
  dialogs.Expect(QStringLiteral("Zapisano pliki PDF:"), TModalResult::Ok);
  EXPECT_TRUE(print->Execute());
  EXPECT_TRUE(dialogs.AllAnswered());

  // One file a marked invoice: the first under the proposed name, the next beside it.
  EXPECT_EQ(save.Proposed, QStringList({"velmora_demo_faktura_oryginal.pdf"}));
  const QStringList files =
      QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
  ASSERT_EQ(files, QStringList({"velmora_demo_faktura_oryginal.pdf",
                                "velmora_demo_faktura_oryginal_2.pdf"}));
  // Each file holds its own invoice's lines, and none of the other's.
  QList<QStringList> lineNames;
  for (qint64 id : marked) {
    std::unique_ptr<TTableDst> lines = TTableFactory::CreateTableWhere(
        QStringLiteral("id_invoice = ") + QString::number(id), false, 1005);
    ASSERT_TRUE(lines && lines->Count() > 0);
    QStringList names;
    for (int i = 0; i < lines->Count(); ++i)
      names << lines->GetRow(i)->GetChildString(QStringLiteral("name"));
    lineNames.append(names);
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(files[i].toStdString());
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(QDir(folder.path()).filePath(files[i])), QPdfDocument::Error::None);
    const QString text = pdf.getAllText(0).text();
    EXPECT_TRUE(text.contains(numbers[i])) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Oryginał"))) << text.toStdString();
    // A name may wrap in its cell.
    const QString words = text.simplified();
    for (const QString& name : lineNames[i])
      EXPECT_TRUE(words.contains(name)) << name.toStdString() << " in " << text.toStdString();
    for (const QString& name : lineNames[1 - i]) {
      const bool foreign = !lineNames[i].contains(name);
      EXPECT_FALSE(foreign && words.contains(name))
          << name.toStdString() << " in " << text.toStdString();
    }
  }

  // The server hears of both marked invoices, once each, and of no other.
  EXPECT_EQ(Logged(QStringLiteral("\"print_way\":\"pdf\"")), 2);
  const auto printWay = [](qint64 id) {
    std::unique_ptr<TTableDst> reread =
        TTableFactory::CreateTableWhere(QStringLiteral("id = ") + QString::number(id), false, 1004);
    TTableRowDstAbs* row = reread ? reread->FindRowById(id) : nullptr;
    return row ? row->GetChildString(QStringLiteral("last_print_way")) : QStringLiteral("?");
  };
  for (qint64 id : marked) EXPECT_EQ(printWay(id), QStringLiteral("pdf")) << id;
  EXPECT_NE(printWay(current), QStringLiteral("pdf"));
}

TEST_F(ReportEndToEnd, TheChosenPrintTemplateReachesThePdf) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  const QString account =
      QStringLiteral("Płatność przelewem na rachunek 77 1140 2004 0000 3502 7654 3210.");
  struct TCase {
    const char* name;
    // The templates chosen one after another in the same window.
    std::vector<qint64> chosen;
    int buyers;
    bool account;
  } cases[] = {
      {"the template with the account", {Company + 20001}, 1, true},
      {"the simplified invoice", {Company + 20002}, 0, false},
      {"back to the standard print", {Company + 20001, Company + 20002, 1}, 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir into;
    ASSERT_TRUE(into.isValid());
    const QString text = PrintWithOptions(invoices, into, [&](TPrintReportForm* options) {
      TSelectEditDst* lookup = options->SettingsLookup();
      ASSERT_NE(lookup, nullptr);
      ASSERT_NE(lookup->GetSelectedRow(), nullptr);
      // The system's own template is the first choice; the list, not typing, changes it.
      EXPECT_EQ(lookup->GetSelectedRow()->GetRowId(), 1);
      ASSERT_NE(lookup->Edit(), nullptr);
      EXPECT_TRUE(lookup->Edit()->isReadOnly());
      EXPECT_FALSE(lookup->ReadOnly());
      for (qint64 id : c.chosen) {
        lookup->SelectRowById(id);
        ASSERT_NE(lookup->GetSelectedRow(), nullptr);
        EXPECT_EQ(lookup->GetSelectedRow()->GetRowId(), id);
      }
    });
    ASSERT_FALSE(text.isEmpty());
    // Every component prints once: the template rebuilt the report in place of the first build.
    EXPECT_EQ(text.count(QStringLiteral("Faktura VAT")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Do zapłaty")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Nabywca: ")), c.buyers) << text.toStdString();
    EXPECT_EQ(text.contains(account), c.account) << text.toStdString();
  }
}

// The templates' list reads the report's templates and the standard one from its first opening:
// the saved settings of filters (another user's among them) are no templates.
TEST_F(ReportEndToEnd, ThePrintTemplatesListHoldsTheReportsTemplatesAlone) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  QTemporaryDir into;
  ASSERT_TRUE(into.isValid());
  PrintWithOptions(invoices, into, [&](TPrintReportForm* options) {
    TSelectEditDst* lookup = options->SettingsLookup();
    ASSERT_NE(lookup, nullptr);
    const struct {
      qint64 id;
      bool listed;
    } cases[] = {{Company + 20001, true},
                 {Company + 20002, true},
                 {Company + 7001, false},
                 {Company + 7002, false},
                 {1, true}};
    for (const auto& c : cases) {
      lookup->SelectRowById(1);
      lookup->SelectRowById(c.id);
      ASSERT_NE(lookup->GetSelectedRow(), nullptr) << c.id;
      EXPECT_EQ(lookup->GetSelectedRow()->GetRowId(), c.listed ? c.id : 1) << c.id;
    }
  });
}

TEST_F(ReportEndToEnd, AComponentHiddenAndSavedThroughFormFortySixIsGoneFromTheNextPdf) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  const QString name = QStringLiteral("Faktura bez nabywcy");
  qint64 saved = 0;
  QTemporaryDir first;
  ASSERT_TRUE(first.isValid());
  const QString text = PrintWithOptions(invoices, first, [&](TPrintReportForm* options) {
    dialogs.Expect(QStringLiteral("TTreeReportComponentManager"), TModalResult::Ok,
                   [](const TModalRequest& request) {
                     auto* tree = dynamic_cast<TTreeReportComponentManager*>(request.window);
                     ASSERT_NE(tree, nullptr);
                     const QList<QTreeWidgetItem*> found = tree->TreeView()->findItems(
                         QStringLiteral("(nabywca)"), Qt::MatchExactly | Qt::MatchRecursive);
                     ASSERT_EQ(found.size(), 1);
                     tree->TreeView()->setCurrentItem(found.first());
                     ASSERT_TRUE(tree->HideSwitch()->isEnabled());
                     tree->HideSwitch()->setChecked(true);
                     tree->SaveButton()->click();
                   });
    // Form 46 names the setting.
    dialogs.Expect(
        QStringLiteral("TStandardFormEdit"), TModalResult::Ok, [&](const TModalRequest& request) {
          auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
          ASSERT_TRUE(window && window->EditBuffer);
          TDataDstAbs* named = window->EditBuffer->GetValueByName(QStringLiteral("name"));
          ASSERT_NE(named, nullptr);
          EXPECT_EQ(named->GetText(), QStringLiteral("Faktura VAT"));
          named->SetText(name);
        });
    options->Button(TPrintReportForm::bConfigure)->click();
    TSelectEditDst* lookup = options->SettingsLookup();
    ASSERT_TRUE(lookup && lookup->GetSelectedRow());
    // The new setting is the window's template now.
    EXPECT_EQ(lookup->GetDisplayText(), name);
    saved = lookup->GetSelectedRow()->GetRowId();
  });
  EXPECT_EQ(text.count(QStringLiteral("Nabywca: ")), 0) << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("Faktura VAT")), 1) << text.toStdString();
  ASSERT_GT(saved, 1);

  // Stored on the server: the next print finds it among the invoice's templates.
  std::unique_ptr<TTableDst> stored =
      TTableFactory::CreateTableWhere(QStringLiteral("id = ") + QString::number(saved), false, 74);
  ASSERT_TRUE(stored && stored->Count() == 1);
  EXPECT_EQ(stored->GetRow(0)->GetChildString(QStringLiteral("name")), name);
  EXPECT_EQ(stored->GetRow(0)->GetChildInteger(QStringLiteral("id_sys_report")), 12010);
  QTemporaryDir next;
  ASSERT_TRUE(next.isValid());
  const QString again = PrintWithOptions(invoices, next, [&](TPrintReportForm* options) {
    TSelectEditDst* lookup = options->SettingsLookup();
    ASSERT_NE(lookup, nullptr);
    lookup->SelectRowById(saved);
    ASSERT_NE(lookup->GetSelectedRow(), nullptr);
    EXPECT_EQ(lookup->GetSelectedRow()->GetRowId(), saved);
  });
  EXPECT_EQ(again.count(QStringLiteral("Nabywca: ")), 0) << again.toStdString();
  EXPECT_EQ(again.count(QStringLiteral("Do zapłaty")), 1) << again.toStdString();
}

TEST_F(ReportEndToEnd, AltDownOpensTheMarkingsListAndEscapeClosesTheListButNotTheWindow) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  const auto shownLists = [] {
    QList<TBasicBrowseForm*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* list = dynamic_cast<TBasicBrowseForm*>(widget);
          list && list->isVisible() && list->LookupMode == 1)
        shown << list;
    return shown;
  };
  const auto key = [](QWidget* to, int code, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers);
    QCoreApplication::sendEvent(to, &release);
    QCoreApplication::processEvents();
  };
  QTemporaryDir into;
  ASSERT_TRUE(into.isValid());
  const QString text = PrintWithOptions(invoices, into, [&](TPrintReportForm* options) {
    auto* marking = dynamic_cast<TSelectEditDst*>(options->Component(QStringLiteral("oryg_kind")));
    ASSERT_TRUE(marking && marking->Edit());
    options->show();
    options->activateWindow();
    QCoreApplication::processEvents();
    marking->Edit()->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), marking->Edit());
    ASSERT_TRUE(shownLists().isEmpty());
    key(marking->Edit(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(shownLists().size(), 1) << "Alt+Down drops the markings down";
    key(marking->Edit(), Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(shownLists().isEmpty()) << "Escape closes the list";
    EXPECT_TRUE(options->isVisible()) << "and leaves the window open";
    // The window still works: Alt+Down again, Down to the second marking, Enter takes it.
    key(marking->Edit(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(shownLists().size(), 1);
    key(marking->Edit(), Qt::Key_Down, Qt::NoModifier);
    key(marking->Edit(), Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(shownLists().isEmpty());
    EXPECT_EQ(options->Value(QStringLiteral("oryg_kind"))->GetInt64(),
              TReportMaker::kOriginalAndCopy);
    options->hide();
  });
  EXPECT_EQ(save.Proposed, QStringList({"velmora_demo_faktura_oryginal.pdf"}));
  EXPECT_TRUE(text.contains(QStringLiteral("Oryginał"))) << text.toStdString();
}
