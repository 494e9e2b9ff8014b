// Any text as a caption, print or mail text the server sends: its expressions expanded against
// an act row of a text, an amount, an integer, a date and an empty text, and the same text read
// as a script of statements. Nothing is asked of the server or a window (no script, no option),
// a question goes unanswered, and the expansion stays within memory and time whatever counts
// the text names: its result is never much longer than the text itself.
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DomainValues.h"
#include "editing/ParserTextVariable.h"
#include "editing/ScriptParser.h"
#include "editing/TextValues.h"
#include "foundation/Services.h"
#include "platform/PModal.h"

namespace {

class TNoWindows : public ITextVariableWindows {
public:
  TTableRowDstAbs* ActRowOf(TPObject*) override { return nullptr; }
  TPObject* MasterOf(TPObject*) override { return nullptr; }
  QString TitleOf(TPObject*) override { return QString(); }
  qint64 OptionIdOf(TPObject*) override { return 0; }
  TPObject* LayoutOf(TPObject*) override { return nullptr; }
  TPObject* FindOptionManager(TPObject*, const QString&) override { return nullptr; }
  TCacheLayoutTableAbs* RowCacheOf(TPObject*) override { return nullptr; }
  bool FindFilterCondition(TPObject*, const QString&, TFilterCondition&) override { return false; }
  qint64 PrintLanguageId(TPObject*) override { return 0; }
  qint64 NextDocumentNumber(TPObject*, const QString&) override { return 0; }
  TDataDstAbs* PrintParameter(TPObject*, const QString&) override { return nullptr; }
};

class TNoData : public ITextVariableData {
public:
  TTableRowDstAbs* FindSysParam(const QString&) override { return nullptr; }
  TDataDstAbs* SysParamValue(TTableRowDstAbs*) override { return nullptr; }
  QString TranslatedCaption(const QString&, qint64) override { return QString(); }
  qint64 FindScriptId(const QString&) override { return 0; }
  QString ScriptResult(const QString&, const QString&, qint64) override { return QString(); }
  qint64 FindOptionId(const QString&) override { return 0; }
  TTableRowDstAbs* GetRow(qint64, qint64) override { return nullptr; }
  TTableRef SelectTable(qint64, const QString&) override { return TTableRef(); }
};

template <class T>
void AddValue(TTableRowDst* row, const char* key, const char* text) {
  T* value = PNew<T>();
  value->SetKey(QString::fromLatin1(key));
  value->AttachToRow(row, nullptr);
  if (*text) value->SetText(QString::fromLatin1(text));
}

struct TSetUp {
  TSetUp() : row(PMake<TTableRowDst>()) {
    InstallService<ITextVariableWindows>(&windows);
    InstallService<ITextVariableData>(&data);
    TModal::SetResponder([](const TModalRequest&) { return TModalResult::Cancel; });
    AddValue<TStringData>(row.get(), "number", "FV/1/2026");
    AddValue<TStringData>(row.get(), "note", "");
    AddValue<TCurrencyData>(row.get(), "gross", "1234.5");
    AddValue<TIntegerData>(row.get(), "count", "1234567");
    AddValue<TDateTimeData>(row.get(), "issued", "2026-03-15");
  }
  TNoWindows windows;
  TNoData data;
  std::unique_ptr<TTableRowDst> row;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSetUp* setUp = new TSetUp();
  const QString text =
      QString::fromUtf8(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));

  try {
    TTextVariableContext context;
    context.ActRow = setUp->row.get();
    const QString expanded = TParserTextVariable::ExpandTextVariables(text, context);
    if (expanded.size() > 8 * text.size() + 4096)
      FuzzFail("the expansion grew far beyond its text", text, expanded.left(200));
  } catch (...) {
    // A text that does not parse is refused; only a crash, a leak or a blow-up is a fault.
  }

  TRubyParser parser;
  parser.SetText(text);
  qsizetype statements = 0;
  parser.SetCallback([&](TStatementData::TKind, const QList<TParameterData>&) { ++statements; });
  try {
    parser.Run();
  } catch (...) {}
  if (statements > text.size() + 1)
    FuzzFail("more statements than characters", text, QString::number(statements));
  return 0;
}
