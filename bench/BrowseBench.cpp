// The browse window over a register of 100,000 rows x 13 columns: a demo server on loopback
// generates the rows and serves the option's select; the browse action opens the window, which
// reads the rows, builds its grid data and paints its first screen (together: opening); then a
// sort by a text column whose keys are cached (its second click), a sort by an amount column,
// one page scrolled and painted, and the heap in use per row. Beside it the same rows' texts in
// a QStandardItemModel under a plain QTableView. Run it from a Release build.
#include <malloc.h>
#include <sys/resource.h>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <cstdio>
#include <memory>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "drawing/Fonts.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/ParserTextVariable.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "forms/EditComponentFactory.h"
#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/NodePool.h"
#include "foundation/Services.h"
#include "options/Actions.h"
#include "options/Browse.h"
#include "options/OptionManagerList.h"
#include "platformwidgets/PKeys.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"
#include "ui/UiServices.h"
#include "views/GridMain.h"

namespace {

constexpr int kPages = 40;
constexpr qint64 kAction = 1013;
const char* const kFields[] = {"nazwa",   "symbol",      "netto",
                               "brutto",  "data",        "zmiana",
                               "aktywny", "numer_opcji", "numer_uzytkownika",
                               "nip",     "ilosc",       "uwagi"};

double Millis(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// This process's processor time: the wall time of an opening less the server's share.
double CpuMillis() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd + size_t(TNodePool::BytesInUse());
}

// The demo server with the measuring rows and the viewer's services, signed in as demo.
class TSession {
public:
  TSession() {
    InstallService<IOptionCatalog>(&FAnswers);
    InstallService<IServerData>(&FAnswers);
    InstallService<IDomainRegistries>(&FDomains);
    InstallService<IValueParts>(&FValueParts);
    InstallService<ITableGridData>(&FGridData);
    InstallService<ITextVariables>(&FTextVariables);
    InstallService<IModelParts>(&FModelParts);
    InstallService<IEditComponents>(&FEditComponents);
    InstallService<IStateWidgets>(&FStateWidgets);
    InstallService<ILayoutComponents>(&FLayoutComponents);
    InstallService<IActionRunner>(&FRunner);
    FRegistry.reset(PNew<TTableRegistry>());
    RegisterSystemTableClasses(FRegistry.get());
    SetSystemTableRegistry(FRegistry.get());
    FVariables.reset(PNew<TVariableList>());
    SetVariableList(FVariables.get());
  }
  ~TSession() {
    TAccessRight::Uninstall();
    FRights.reset();
    FDescriptor.reset();
    SetMainPortSender(nullptr);
    FLink.reset();
    FServer.terminate();
    FServer.waitForFinished(5000);
  }

  bool Open(int rows, QString& reason) {
    FServer.setProgram(QStringLiteral(DEMO_SERVER_PROGRAM));
    FServer.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                          FFolder.filePath(QStringLiteral("demo.sqlite")),
                          QStringLiteral("--bench-rows"), QString::number(rows)});
    FServer.start();
    static const QRegularExpression listening(QStringLiteral(R"(listening on [^:]+:(\d+))"));
    QByteArray output;
    quint16 port = 0;
    while (port == 0 && FServer.waitForReadyRead(120000)) {
      output += FServer.readAllStandardOutput();
      const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
      if (match.hasMatch()) port = static_cast<quint16>(match.captured(1).toUInt());
    }
    if (port == 0) {
      reason = QString::fromUtf8(output + FServer.readAllStandardError());
      return false;
    }
    QFile settings(FFolder.filePath(QStringLiteral("config.dst")));
    settings.open(QIODevice::WriteOnly | QIODevice::Truncate);
    settings.write(R"({"port":")" + QByteArray::number(port) + R"("})");
    settings.close();
    FConfig.reset(PNew<TConfigJSON>(FFolder.path() + QStringLiteral("/"), QStringList()));
    SetConfigJSON(FConfig.get());
    FLink = TPortSender::Create();
    SetMainPortSender(FLink.get());
    SetCompanyDatabaseNumber(QStringLiteral("1001"));
    SetLoginCredentials(QStringLiteral("demo"), QStringLiteral("plumvixa"));
    if (!FLink->Login(QStringLiteral("1001"), QStringLiteral("demo"), reason,
                      QStringLiteral("plumvixa")))
      return false;
    FVariables->SetChildString(QStringLiteral("user_id"),
                               QString::number((qint64(2000) << 32) + 2));
    FDescriptor.reset(PNew<TDataBaseDst>());
    FDescriptor->LoadSystemTables();
    FRights.reset(PNew<TAccessRight>());
    FRights->LoadCurrentUser();
    FRights->Install();
    return true;
  }
  TDataBaseDst* Descriptor() const { return FDescriptor.get(); }
  TActionRunner& Runner() { return FRunner; }

private:
  QTemporaryDir FFolder;
  QProcess FServer;
  TDataBaseLinkAnswers FAnswers;
  TDomainRegistries FDomains;
  TEditingValueParts FValueParts;
  TSystemFilterGridData FGridData;
  TTextVariables FTextVariables;
  TFilterModelParts FModelParts;
  TEditComponentFactory FEditComponents;
  TUiStateWidgets FStateWidgets;
  TOptionLayoutComponents FLayoutComponents;
  TActionRunner FRunner;
  std::unique_ptr<TTableRegistry> FRegistry;
  std::unique_ptr<TVariableList> FVariables;
  std::unique_ptr<TConfigJSON> FConfig;
  std::unique_ptr<TPortSender> FLink;
  std::unique_ptr<TDataBaseDst> FDescriptor;
  std::unique_ptr<TAccessRight> FRights;
};

struct TFigures {
  double open = 0, openCpu = 0, sortText = 0, sortAmount = 0, page = 0, bytesPerRow = 0;
  int rows = 0;
};

TFigures MeasureBrowse(TSession& session, std::unique_ptr<TBasicBrowseForm>& kept) {
  TFigures figures;
  const size_t before = HeapInUse();
  QElapsedTimer timer;
  timer.start();
  const double cpu = CpuMillis();
  std::unique_ptr<TActionPerformAbs> performer(
      session.Runner().CreateActionPerformer(session.Descriptor()->GetSysAction(kAction)));
  auto* action = dynamic_cast<TBrowseAction*>(performer.get());
  action->SetOptionManager(nullptr);
  kept = action->CreateLookupForm(0, nullptr);
  kept->show();
  TGridMain* grid = kept->Manager()->GetGrid()->MainGrid();
  grid->viewport()->repaint();
  QApplication::processEvents();
  figures.open = Millis(timer);
  figures.openCpu = CpuMillis() - cpu;
  TGridData* data = kept->Manager()->GetGrid()->GetGridData();
  figures.rows = data ? data->GetRowCount() : 0;
  figures.bytesPerRow = double(HeapInUse() - before) / std::max(1, figures.rows);
  IGridColumn* name = data->GetColumnList()->FindByName(QStringLiteral("nazwa"));
  IGridColumn* amount = data->GetColumnList()->FindByName(QStringLiteral("netto"));
  // The first sort makes the column's keys; the second one reads them.
  data->ToggleSort(name);
  timer.restart();
  data->ToggleSort(name);
  figures.sortText = Millis(timer);
  data->ToggleSort(amount);
  timer.restart();
  data->ToggleSort(amount);
  figures.sortAmount = Millis(timer);
  grid->viewport()->repaint();
  timer.restart();
  for (int i = 0; i < kPages; ++i) {
    Word key = VK_NEXT;
    grid->KeyDown(key, 0);
    grid->viewport()->repaint();
  }
  figures.page = Millis(timer) / kPages;
  return figures;
}

TFigures MeasureTable(TTableDst* table) {
  TFigures figures;
  const int rows = table->GetRowCount();
  figures.rows = rows;
  const size_t before = HeapInUse();
  QElapsedTimer timer;
  timer.start();
  auto model = std::make_unique<QStandardItemModel>(rows, 13);
  for (int r = 0; r < rows; ++r) {
    TTableRowDstAbs* row = table->GetRow(r);
    model->setItem(r, 0, new QStandardItem(QString::number(row->GetRowId())));
    for (int c = 0; c < 12; ++c) {
      TDataDstAbs* value = row->FindValue(QLatin1String(kFields[c]));
      model->setItem(r, c + 1, new QStandardItem(value ? value->GetDisplayText() : QString()));
    }
  }
  auto view = std::make_unique<QTableView>();
  view->verticalHeader()->setDefaultSectionSize(24);
  view->setModel(model.get());
  view->resize(1157, 500);
  view->show();
  view->viewport()->repaint();
  QApplication::processEvents();
  figures.open = Millis(timer);
  figures.bytesPerRow = double(HeapInUse() - before) / std::max(1, rows);
  model->sort(1);
  timer.restart();
  model->sort(1, Qt::DescendingOrder);
  figures.sortText = Millis(timer);
  timer.restart();
  model->sort(3);
  figures.sortAmount = Millis(timer);
  view->setFocus();
  timer.restart();
  for (int i = 0; i < kPages; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    view->viewport()->repaint();
  }
  figures.page = Millis(timer) / kPages;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  MapFontFamilies();
  // bench_browse [rows]  (100,000 by default)
  const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;
  TSession session;
  QString reason;
  if (!session.Open(rows, reason)) {
    std::fprintf(stderr, "the demo server did not come up: %s\n", qPrintable(reason));
    return 1;
  }
  std::unique_ptr<TBasicBrowseForm> form;
  const TFigures browse = MeasureBrowse(session, form);
  TTableDst* table = form->Manager()->GetModel()->GetTable();
  const TFigures view = MeasureTable(table);
  form.reset();

  std::printf("%d rows x 13 columns, browse client 1157x500, offscreen\n", browse.rows);
  std::printf("%-40s %11s %14s %8s\n", "", "browse", "QTableView", "ratio");
  std::printf("%-40s %8.1f ms %11.1f ms %8.2f\n", "open (action / fill to first screen)",
              browse.open, view.open, browse.open / view.open);
  std::printf("%-40s %8.1f ms %11.1f ms %8.2f\n", "  of it the viewer's processor time",
              browse.openCpu, view.open, browse.openCpu / view.open);
  std::printf("%-40s %8.1f ms %11.1f ms %8.2f\n", "sort by a text column, cached keys",
              browse.sortText, view.sortText, browse.sortText / view.sortText);
  std::printf("%-40s %8.1f ms %11.1f ms %8.2f\n", "sort by an amount column, cached keys",
              browse.sortAmount, view.sortAmount, browse.sortAmount / view.sortAmount);
  std::printf("%-40s %8.2f ms %11.2f ms %8.2f\n", "page scrolled and painted", browse.page,
              view.page, browse.page / view.page);
  std::printf("%-40s %8.0f B  %11.0f B  %8.2f\n", "heap in use per row", browse.bytesPerRow,
              view.bytesPerRow, browse.bytesPerRow / view.bytesPerRow);
  std::printf("goals: open < 1000 ms, sort < 300 ms, page < 16 ms, <= 2048 B a row\n");
  return 0;
}
