#include "printwindows/PrintReportForm.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "editing/ParserTextVariable.h"
#include "foundation/Json.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "print/PrintManager.h"
#include "print/Printer.h"
#include "print/ReportMaker.h"

namespace {

// A text variable of the program's texts, or the Polish text when the server names none.
QString Text(const QString& token, const QString& fallback) {
  const QString expanded =
      TParserTextVariable::ExpandText(token, TDataTextType::dttString, 0).trimmed();
  if (expanded.isEmpty() || expanded.contains(QLatin1String("<?"))) return fallback;
  return expanded;
}

template <class TAction>
void Guarded(TAction action) {
  try {
    action();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

}  // namespace

std::unique_ptr<TPrintReportForm> TPrintReportForm::CreateForMaker(QWidget* owner,
                                                                   TReportMaker* maker) {
  return std::make_unique<TPrintReportForm>(owner, maker);
}

TPrintReportForm::TPrintReportForm(QWidget* owner, TReportMaker* maker)
    : QDialog(owner), FMaker(maker) {
  setObjectName(QStringLiteral("TPrintReportForm"));
}

TPrintReportForm::~TPrintReportForm() = default;

void TPrintReportForm::BuildOptionsForm() {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(12);
  layout->addLayout(grid);
  auto field = [&](QWidget* control, const QString& title, int column, int row, int span) {
    auto* label = new QLabel(title, this);
    label->setBuddy(control);
    control->setAccessibleName(title);
    grid->addWidget(label, row * 2, column, 1, span);
    grid->addWidget(control, row * 2 + 1, column, 1, span);
  };

  IPrinter* printer = FMaker ? FMaker->Printer() : nullptr;
  FPrinters = new QComboBox(this);
  if (printer) {
    FPrinters->addItems(printer->Printers());
    FPrinters->setCurrentIndex(std::max(printer->PrinterIndex(), 0));
  }
  field(FPrinters, Text(QStringLiteral("<?$text.printer?>"), QStringLiteral("Drukarka")), 0, 0, 2);
  FOrientation = new QComboBox(this);
  FOrientation->addItems({QStringLiteral("Pionowa"), QStringLiteral("Pozioma")});
  const bool landscape = FMaker && FMaker->Report() && FMaker->Report()->IsLandscape();
  FOrientation->setCurrentIndex(landscape ? 1 : 0);
  field(FOrientation, Text(QStringLiteral("<?$text.orientation?>"), QStringLiteral("Orientacja")),
        0, 1, 1);
  FCopies = new QSpinBox(this);
  FCopies->setRange(0, 999);
  FCopies->setValue(DefaultCopyCount == 0 ? 1 : DefaultCopyCount);
  field(FCopies, Text(QStringLiteral("<?$text.copy_count?>"), QStringLiteral("Liczba kopii")), 1, 1,
        1);
  if (!LanguageIds.isEmpty()) {
    FLanguage = new QComboBox(this);
    FLanguage->addItems(LanguageTitles);
    FLanguage->setCurrentIndex(0);
    field(FLanguage,
          Text(QStringLiteral("<?$text.print_language?>"), QStringLiteral("Język wydruku")), 2, 0,
          1);
  }
  if (MarkingMode != 0) {
    FOriginalKind = new QComboBox(this);
    const std::pair<qint64, const char*> kinds[] = {
        {TReportMaker::kNoMarking, "Bez oznaczenia"},
        {TReportMaker::kOriginalAndCopy, "Oryginał i kopia"},
        {TReportMaker::kDuplicate, "Duplikat"},
        {TReportMaker::kOriginalOnly, "Oryginał"},
        {TReportMaker::kCopyOnly, "Kopia"}};
    for (const auto& [id, title] : kinds) FOriginalKind->addItem(QString::fromUtf8(title), id);
    FOriginalKind->setCurrentIndex(0);
    field(FOriginalKind,
          MarkingMode == 1
              ? Text(QStringLiteral("<?$text.print_original_copy?>"),
                     QStringLiteral("Oryginał / kopia"))
              : Text(QStringLiteral("<?$text.print_designation?>"), QStringLiteral("Oznaczenie")),
          2, 1, 1);
  }
  if (RowsOffered) {
    auto* rows = new QHBoxLayout();
    FCheckedRows = new QCheckBox(QStringLiteral("zaznaczone pozycje"), this);
    FCheckedRows->setToolTip(QStringLiteral("Drukuj zaznaczone pozycje"));
    FOtherRows = new QCheckBox(
        RowMode == 2 ? QStringLiteral("aktualna pozycja") : QStringLiteral("wszystkie pozycje"),
        this);
    FOtherRows->setToolTip(RowMode == 2 ? QStringLiteral("Drukuj aktualną pozycję")
                                        : QStringLiteral("Drukuj wszystkie pozycje"));
    if (RowMode == 2) {
      FOtherRows->setChecked(true);
      rows->addWidget(FOtherRows);
      rows->addWidget(FCheckedRows);
    } else {
      FCheckedRows->setChecked(true);
      rows->addWidget(FCheckedRows);
      rows->addWidget(FOtherRows);
    }
    rows->addStretch(1);
    layout->addLayout(rows);
    connect(FCheckedRows, &QCheckBox::toggled, this, [this] { RowChoiceChanged(FCheckedRows); });
    connect(FOtherRows, &QCheckBox::toggled, this, [this] { RowChoiceChanged(FOtherRows); });
  }
  layout->addStretch(1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto button = [&](const QString& caption, void (TPrintReportForm::*click)()) {
    auto* made = new QPushButton(caption, this);
    made->setMinimumSize(100, 30);
    made->setAutoDefault(false);
    connect(made, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
    buttons->addWidget(made);
    FButtons.append(made);
    return made;
  };
  button(Text(QStringLiteral("<?$text.print?>"), QStringLiteral("Drukuj")),
         &TPrintReportForm::PrintClick);
  button(QStringLiteral("Zapisz PDF"), &TPrintReportForm::SavePdfClick);
  button(Text(QStringLiteral("<?$text.send?>"), QStringLiteral("Wyślij")),
         &TPrintReportForm::SendClick)
      ->setVisible(InstalledService<IReportMailer>() != nullptr);
  button(Text(QStringLiteral("<?$text.preview?>"), QStringLiteral("Podgląd")),
         &TPrintReportForm::PreviewClick);
  button(QStringLiteral("Konfiguracja"), &TPrintReportForm::ConfigureClick)
      ->setVisible(InstalledService<IReportConfigurator>() != nullptr);
  auto* close =
      new QPushButton(Text(QStringLiteral("<?$text.close?>"), QStringLiteral("Zamknij")), this);
  close->setMinimumSize(100, 30);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
  buttons->addWidget(close);
  FButtons.append(close);
  layout->addLayout(buttons);
  setMinimumWidth(643);
  setMinimumHeight(RowsOffered ? 130 : 100);
}

void TPrintReportForm::RowChoiceChanged(QCheckBox* changed) {
  if (FBusy || !FCheckedRows || !FOtherRows) return;
  FBusy = true;
  QCheckBox* other = changed == FCheckedRows ? FOtherRows.data() : FCheckedRows.data();
  other->setChecked(!changed->isChecked());
  FBusy = false;
}

void TPrintReportForm::ApplyOptions() {
  if (!FMaker) return;
  FMaker->HasOptions = true;
  FMaker->SelectionMode = RowsOffered;
  FMaker->Options.CopyCount = FCopies ? FCopies->value() : 1;
  FMaker->Options.OriginalKind = FOriginalKind ? FOriginalKind->currentData().toLongLong() : 0;
  FMaker->Options.CheckedRows = RowsOffered && FCheckedRows && FCheckedRows->isChecked();
  FMaker->Options.ActRow = RowsOffered && RowMode == 2 && FOtherRows && FOtherRows->isChecked();
  const int orientation = FOrientation ? FOrientation->currentIndex() : 0;
  if (IPrinter* printer = FMaker->Printer()) {
    if (FPrinters && FPrinters->currentIndex() >= 0)
      printer->SetPrinterIndex(FPrinters->currentIndex());
    printer->SetLandscape(orientation == 1);
  }
  if (FLanguage) {
    const int index = FLanguage->currentIndex();
    if (index >= 0 && index < LanguageIds.size() && index < kMaxLanguages)
      FMaker->PrintManager()->SetLanguageId(LanguageIds.at(index));
  }
  FMaker->Orientation = orientation;
}

template <class TOutput>
void TPrintReportForm::RunOutput(TOutput output) {
  Guarded([&] {
    ApplyOptions();
    output();
  });
}

void TPrintReportForm::PrintClick() {
  if (FPrinting) {
    ShowInfo(QStringLiteral(
        "Dokument jest w trakcie wydruku. Odczekaj chwilę przed rozpoczęciem następnego wydruku."));
    return;
  }
  FPrinting = true;
  RunOutput([this] { FMaker->Print(); });
  FPrinting = false;
}

void TPrintReportForm::SavePdfClick() {
  RunOutput([this] { FMaker->SaveAsPdf(); });
}

void TPrintReportForm::SendClick() {
  RunOutput([this] { FMaker->SendByMail(); });
}

void TPrintReportForm::PreviewClick() {
  RunOutput([this] { FMaker->Preview(); });
}

void TPrintReportForm::PrinterSettingsClick() {
  if (!FMaker || !FMaker->Printer()) {
    ShowInfo(QStringLiteral("Brak zainstalowanej drukarki w systemie."));
    return;
  }
  RunOutput([] {});
}

void TPrintReportForm::ConfigureClick() {
  IReportConfigurator* configurator = InstalledService<IReportConfigurator>();
  if (!configurator || !FMaker) return;
  Guarded([&] {
    qint64 templateId = 0;
    configurator->Configure(FMaker, templateId);
  });
}

QString TPrintReportForm::SettingsJson() const {
  TJsonDataBuilder print;
  if (FCopies) print.AddInt64(QStringLiteral("copy_count"), FCopies->value());
  if (FPrinters && !FPrinters->currentText().isEmpty())
    print.AddString(QStringLiteral("printer"), FPrinters->currentText());
  if (FLanguage) {
    const int index = FLanguage->currentIndex();
    if (index >= 0 && index < LanguageIds.size() && index < kMaxLanguages)
      print.AddInt64(QStringLiteral("language"), LanguageIds.at(index));
  }
  if (FOrientation && FOrientation->currentIndex() > 0)
    print.AddInt64(QStringLiteral("orientation"), FOrientation->currentIndex());
  if (FOriginalKind && FOriginalKind->currentData().toLongLong() != 0)
    print.AddInt64(QStringLiteral("oryg_kind"), FOriginalKind->currentData().toLongLong());
  TJsonDataBuilder top;
  top.AddRaw(QStringLiteral("print"), print.GetJson(true));
  return top.GetJson(true);
}

void TPrintReportForm::ApplySettingsJson(const QString& json) {
  TJsonValue parsed;
  if (!TJsonParser::Parse(json, &parsed)) return;
  TJsonValue* print = parsed.FindChild(QStringLiteral("print"));
  if (!print) return;
  if (TJsonValue* copies = print->FindChild(QStringLiteral("copy_count")); copies && FCopies)
    FCopies->setValue(int(copies->GetInt64()));
  if (TJsonValue* printer = print->FindChild(QStringLiteral("printer")); printer && FPrinters) {
    const int index = FPrinters->findText(printer->GetString(), Qt::MatchExactly);
    if (index >= 0) FPrinters->setCurrentIndex(index);
  }
  if (TJsonValue* language = print->FindChild(QStringLiteral("language")); language && FLanguage) {
    const int index = LanguageIds.indexOf(language->GetInt64());
    if (index >= 0) FLanguage->setCurrentIndex(index);
  }
  if (TJsonValue* orientation = print->FindChild(QStringLiteral("orientation"));
      orientation && FOrientation && orientation->GetInt64() == 1)
    FOrientation->setCurrentIndex(1);
  if (TJsonValue* kind = print->FindChild(QStringLiteral("oryg_kind"));
      kind && FOriginalKind && kind->GetInt64() != 0) {
    const int index = FOriginalKind->findData(kind->GetInt64());
    if (index >= 0) FOriginalKind->setCurrentIndex(index);
  }
}

void TPrintReportForm::LoadPrintSettings(qint64 reportId) {
  if (reportId == 0) return;
  Guarded([&] {
    TUserConfig config;
    TTableRowDstAbs* row = config.GetReportSettings(reportId);
    TJsonValue* value = row ? row->FindChild(QStringLiteral("value")) : nullptr;
    if (!value) return;
    ApplySettingsJson(value->FindObject() ? value->GetJson() : value->GetString());
  });
}

void TPrintReportForm::SavePrintSettings(qint64 reportId) {
  if (reportId == 0) return;
  Guarded([&] {
    TUserConfig config;
    // The configuration braces the members itself.
    const QString json = SettingsJson();
    config.SetReportSettings(json.mid(1, json.size() - 2), reportId);
  });
}
