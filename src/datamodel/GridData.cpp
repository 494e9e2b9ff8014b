#include "datamodel/GridData.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QtMath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "datamodel/ColumnValueReader.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataModelText.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/FieldDst.h"
#include "datamodel/KeptAmounts.h"
#include "datamodel/KeptRowValues.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/Utf8Widths.h"
#include "foundation/JsonKeptChanges.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"
#include "foundation/libString.h"
#include "platform/PException.h"

namespace {

// Rounded to the nearest integer, halves to the even neighbour.
qint64 Rnd(double value) { return static_cast<qint64>(std::nearbyint(value)); }

// The part of a column name before its first ".".
QString FirstSegment(const QString& name) {
  const int dot = name.indexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

}  // namespace

// --- TGridColumnAbs ----------------------------------------------------------------------------

TGridColumnAbs::TGridColumnAbs(const QString& prefixPath) : FPrefixPath(prefixPath) {}

TGridColumnAbs::~TGridColumnAbs() = default;

void TGridColumnAbs::BindDefinition(TDataDefinition* definition) {
  Definition = definition;
  if (!definition || !FQualifiedName.isEmpty()) return;
  FQualifiedName =
      FPrefixPath.isEmpty() ? definition->Name : FPrefixPath + QLatin1Char('.') + definition->Name;
  Name = FQualifiedName;
}

void TGridColumnAbs::BindComponent(TFieldDstAbs* field, const QString& name) {
  FBoundField = field;
  Name = name;
  FQualifiedName = name;
  BindDefinition(field ? field->GetFieldDefinition() : nullptr);
}

void TGridColumnAbs::SetCompData(TGridColumnCompData* compData) {
  FCompData = compData;
  if (compData && !compData->Caption.isEmpty()) Caption = compData->Caption;
}

QString TGridColumnAbs::GetCaption() {
  if (Caption.isEmpty() && Definition) Caption = Definition->GetTitle();
  return Caption;
}

void TGridColumnAbs::SetWidthFactor(int width) {
  if (!FFixedWidth) FWidth = width;
}

bool TGridColumnAbs::IsDistinctive() { return Definition && Definition->Distinctive; }

bool TGridColumnAbs::IsCountable() { return Definition && Definition->IsCountable(); }

bool TGridColumnAbs::IsSortable() {
  bool sortable = true;
  if (FBoundField)
    sortable = !FBoundField->GetFieldDefinition()->DontSearch;
  else if (Definition)
    sortable = !Definition->DontSearch;
  if (sortable && FCompData) sortable = !FCompData->DontSearch;
  return sortable;
}

std::unique_ptr<IGridColumn> TGridColumnAbs::CloneColumn() {
  std::unique_ptr<IGridColumn> made = Definition ? Definition->CreateGridColumn() : nullptr;
  std::unique_ptr<TGridColumnAbs> clone(dynamic_cast<TGridColumnAbs*>(made.get()));
  if (clone)
    made.release();
  else
    clone = CreateSameKind();
  clone->ColumnType = ColumnType;
  if (FBoundField)
    clone->BindComponent(FBoundField, Name);
  else
    clone->BindDefinition(Definition);
  clone->FCompData = FCompData;
  clone->Name = Name;
  clone->FQualifiedName = FQualifiedName;
  clone->FieldName = FieldName;
  clone->ParentFieldName = ParentFieldName;
  clone->OwnerName = OwnerName;
  clone->Caption = Caption;
  clone->FStatistic = FStatistic;
  clone->FWidth = FWidth;
  clone->FFixedWidth = FFixedWidth;
  return clone;
}

namespace {

// One column's statistic measured value by value, so that several columns can go over the rows
// together, row by row (each row's values are then read while they are at hand).
class TColumnMeasure {
public:
  TColumnMeasure(TGridColumnAbs* column, IValueCanvas* canvas, TDataTextType textType,
                 qsizetype rowCount, const QString& caption)
      : FCanvas(canvas),
        FUtf8Widths(dynamic_cast<IUtf8Widths*>(canvas)),
        FTextType(textType),
        FStatistic(std::make_unique<TColStatistic>()) {
    FStatistic->StringType = textType;
    const QString title = caption.isEmpty() ? column->GetCaption() : caption;
    // A distinctive column's caption is shown in bold.
    const bool wasBold = canvas->IsBold();
    if (column->IsDistinctive()) canvas->SetBold(true);
    const int titleWidth = canvas->GetMaxWordWidth(title);
    canvas->SetBold(wasBold);
    // The lines are measured in the canvas's font as it is now (nothing changes it while they
    // are): its widths are looked up once.
    if (FUtf8Widths) FUtf8Widths = FUtf8Widths->FontWidthsNow();
    column->CaptionWordCount = CountWords(title);
    FStatistic->MaxWidthWord = std::max(FStatistic->MaxWidthWord, titleWidth);
    FStatistic->MaxWidth = std::max(FStatistic->MaxWidth, titleWidth);
    if (column->IsCountable()) {
      FSum.reset(column->Definition->CreateValue());
      FCount = rowCount;
      FAdded.reserve(kAddedAtOnce);
      auto* amounts = dynamic_cast<IKeptAmounts*>(FSum.get());
      if (amounts && amounts->AddsKeptAmounts()) FSumAmounts = amounts;
    } else {
      FCount = rowCount;
      TColStatistic* existing = column->GetStatistic();
      if (existing && existing->StringType != TDataTextType::dttPrint)
        FCount = std::min<qsizetype>(FCount, TGridColumnAbs::MaxMeasuredRows);
    }
    FStatistic->RowCountToStatistic = static_cast<qint32>(FCount);
  }

  // The rows from the first that are measured.
  qsizetype Count() const { return FCount; }
  // Whether a member's shown text may be measured without its value (see MeasureShownText).
  bool MeasuresShownText() const { return !FSum && FTextType == TDataTextType::dttDisplay; }
  // Whether what members measure is kept by their value tokens (see MeasureKept).
  bool KeepsTokenWidths() const { return !FSum && FTokenWidthsOn; }

  // A member of a kept row not read yet: measured as the same token measured before, when one
  // was. False when its value (or text) must be measured.
  bool MeasureKept(QByteArrayView token) {
    if (!KeepsTokenWidths()) return false;
    return WidenByToken(token);
  }

  // A summed member of a kept row, read into `value`: added to the sum, and measured as the same
  // token measured before, when one was.
  void MeasureSummand(TDataDstAbs* value, QByteArrayView token) {
    if (!value) return;
    if (!FSum || !FTokenWidthsOn || !WidenByToken(token)) {
      Measure(value, &token);
      return;
    }
    FAdded.push_back({value, 0});
    ++FValuesToAdd;
  }

  // A summed member of a kept row not read yet, read by its token into the amount and the display
  // text that `standIn` (a value bound as the member's own would be) would hold; false when only
  // the value read can tell.
  bool MeasureKeptAmount(QByteArrayView token, TDataDstAbs* standIn) {
    if (!FSumAmounts || !FUtf8Widths || FTextType != TDataTextType::dttDisplay || !standIn)
      return false;
    if (standIn != FAmountsOf) {
      FAmountsOf = standIn;
      FKeptAmounts = dynamic_cast<IKeptAmounts*>(standIn);
    }
    if (!FKeptAmounts) return false;
    // A token read before reads the same while the stand-in reads tokens (quantities, prices).
    const std::string_view bytes(token.data(), size_t(token.size()));
    const bool keeps = FAmountTokensOn && FKeptAmounts->ReadsKeptAmounts();
    if (keeps)
      if (const TKeptAmount* known = FindKeptAmount(bytes)) {
        FAdded.push_back({nullptr, known->amount});
        Widen(known->widths);
        return true;
      }
    double amount = 0;
    TWidths widths;
    // Most amounts are measured from their digits, without writing their text.
    TFixedNumberText number;
    if (!FKeptAmounts->ReadKeptNumber(token, amount, number) ||
        !FUtf8Widths->MeasureFixedNumber(number, widths.word, widths.width)) {
      char text[IDisplayTextBytes::kRoom];
      qsizetype size = 0;
      if (!FKeptAmounts->ReadKeptAmount(token, amount, text, size) ||
          !FUtf8Widths->MeasureUtf8(QByteArrayView(text, size), widths.word, widths.width))
        return false;
    }
    widths.line = widths.width;
    FAdded.push_back({nullptr, amount});
    Widen(widths);
    if (keeps && FAmountTokensOn && token.size() <= kLongestToken &&
        FAmountTokens.size() < kTokensKept)
      FAmountTokens.Add(bytes, {widths, amount});
    return true;
  }

  // A value; `token`, when given, is the kept member it was read from.
  void Measure(TDataDstAbs* value, const QByteArrayView* token = nullptr) {
    if (!value) return;
    if (FSum) {
      FAdded.push_back({value, 0});
      ++FValuesToAdd;
    }
    // A display text the value writes as bytes, the canvas measures as they are.
    if (FUtf8Widths && FTextType == TDataTextType::dttDisplay)
      if (auto* writes = dynamic_cast<IDisplayTextBytes*>(value)) {
        char bytes[IDisplayTextBytes::kRoom];
        qsizetype size = 0;
        TWidths widths;
        if (writes->WriteDisplayText(bytes, size) &&
            FUtf8Widths->MeasureUtf8(QByteArrayView(bytes, size), widths.word, widths.width)) {
          widths.line = widths.width;
          Widen(widths, token);
          return;
        }
      }
    // The text is made once for both of its widths.
    const QString text = value->GetTextByType(FTextType);
    FWordOnly->MaxWidthWord = 0;
    FWordOnly->MaxWidth = 0;
    value->MeasureText(FWordOnly.get(), FCanvas, FTextType, text);
    Widen(WidthsOf(FWordOnly->MaxWidthWord, text), token);
  }

  // The text a value shows as it is, measured as that value would be.
  void MeasureShownText(const QString& text, const QByteArrayView* token = nullptr) {
    Widen(WidthsOf(FCanvas->GetMaxWordWidth(text), text), token);
  }

  // The same from the text's value token, where the canvas measures its bytes as they are (a
  // literal, or a string without escapes); false when the text must be made.
  bool MeasureShownToken(QByteArrayView shown, const QByteArrayView* token = nullptr) {
    if (!FUtf8Widths || shown.isEmpty()) return false;
    const bool quoted = shown.front() == '"';
    const QByteArrayView raw = quoted ? shown.sliced(1, shown.size() - 2) : shown;
    if (quoted && std::memchr(raw.data(), '\\', size_t(raw.size()))) return false;
    TWidths widths;
    if (!FUtf8Widths->MeasureUtf8(raw, widths.word, widths.width)) return false;
    // Bytes it measures hold no line break.
    widths.line = widths.width;
    Widen(widths, token);
    return true;
  }

  // Adds the values measured since the last time to the sum: a value read into a stand-in must
  // be added before the stand-in is used again. Adding in parts sums as adding one by one: the
  // amounts read from tokens and the values are added in their order, run by run.
  void AddMeasured() {
    FValuesToAdd = 0;
    if (!FSum || FAdded.empty()) return;
    for (size_t from = 0; from < FAdded.size();) {
      size_t to = from;
      if (FAdded[from].value) {
        FValues.clear();
        for (; to < FAdded.size() && FAdded[to].value; ++to) FValues.append(FAdded[to].value);
        FSum->AddValues(FValues, false, false);
      } else {
        FAmounts.clear();
        for (; to < FAdded.size() && !FAdded[to].value; ++to) FAmounts.push_back(FAdded[to].amount);
        FSumAmounts->AddKeptAmounts(FAmounts.data(), qsizetype(FAmounts.size()));
      }
      from = to;
    }
    FAdded.clear();
  }

  // The same before the stand-ins of the values measured are used again. Amounts read from
  // tokens wait for more of them: each adding checks the sum's text first.
  void AddBeforeRecycle() {
    if (FValuesToAdd > 0 || qsizetype(FAdded.size()) >= kAmountsAtOnce) AddMeasured();
  }

  bool Sums() const { return FSum != nullptr; }
  // The sum, once finished.
  std::unique_ptr<TDataDstAbs> TakeSum() { return std::move(FSum); }

  std::unique_ptr<TColStatistic> Finish() {
    if (FSum) {
      AddMeasured();
      // Room for the summary line.
      const int sumWidth = FCanvas->GetTextWidth(FSum->GetTextByType(FTextType));
      FStatistic->MaxWidthWord = std::max(FStatistic->MaxWidthWord, sumWidth);
      FStatistic->MaxWidth = std::max(FStatistic->MaxWidth, sumWidth);
    }
    return std::move(FStatistic);
  }

  // Lines measured between two recyclings of the stand-ins, and amounts read from tokens added
  // at once.
  static constexpr qsizetype kAddedAtOnce = 256;
  static constexpr qsizetype kAmountsAtOnce = 4096;

private:
  // What one value measures: its widest word, its whole width and its widest line.
  struct TWidths {
    int word = 0, width = 0, line = 0;
  };
  // What an amount read from a token holds, and its widths.
  struct TKeptAmount {
    TWidths widths;
    double amount = 0;
  };
  // Tokens are short (kLongestToken at most) and looked up for every line: hashed eight bytes
  // at a time.
  struct TTokenHash {
    using is_transparent = void;
    size_t operator()(std::string_view token) const {
      quint64 hash = quint64(token.size()) * 0x9E3779B97F4A7C15ull;
      const char* bytes = token.data();
      size_t left = token.size();
      for (; left >= 8; bytes += 8, left -= 8) {
        quint64 word;
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
      }
      // The rest in at most two loads, overlapping where it is shorter than they are.
      quint64 last = 0;
      if (left >= 4) {
        quint32 head, tail;
        std::memcpy(&head, bytes, 4);
        std::memcpy(&tail, bytes + left - 4, 4);
        last = head | quint64(tail) << 32;
      } else if (left > 0) {
        const auto byte = [bytes](size_t i) {
          return quint64(static_cast<unsigned char>(bytes[i]));
        };
        last = byte(0) | byte(left / 2) << 8 | byte(left - 1) << 16;
      }
      hash = (hash ^ last) * 0xC4CEB9FE1A85EC53ull;
      return size_t(hash ^ (hash >> 29));
    }
  };
  // Whether two short texts of `size` bytes are the same, compared eight bytes at a time (the
  // last eight overlapping the ones before) without a call.
  static bool SameBytes(const char* a, const char* b, size_t size) {
    const auto word = [](const char* at) {
      quint64 bytes;
      std::memcpy(&bytes, at, 8);
      return bytes;
    };
    if (size >= 8) {
      for (size_t i = 0; i + 8 < size; i += 8)
        if (word(a + i) != word(b + i)) return false;
      return word(a + size - 8) == word(b + size - 8);
    }
    for (size_t i = 0; i < size; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  // Tokens longer than this are not kept, nor more than so many. A task's list of resources,
  // the same for all the tasks of an employee, is kept too.
  static constexpr qsizetype kLongestToken = 128;
  static constexpr size_t kTokensKept = 4096;
  // What tokens measured (`TKept`), by their bytes: looked up for every line, so the places lie
  // in one block (open addressing, at most half of them taken) and the bytes one after the other.
  template <class TKept>
  class TTokenTable {
  public:
    const TKept* Find(std::string_view token) const {
      if (FPlaces.empty()) return nullptr;
      const size_t hash = TTokenHash{}(token);
      for (size_t i = hash & FMask;; i = (i + 1) & FMask) {
        const TPlace& place = FPlaces[i];
        if (place.size < 0) return nullptr;
        if (place.hash == hash && size_t(place.size) == token.size() &&
            SameBytes(FBytes.data() + place.offset, token.data(), token.size()))
          return &place.kept;
      }
    }
    // Keeps what the token measured unless it is there already.
    void Add(std::string_view token, const TKept& kept) {
      if (Find(token)) return;
      if ((FCount + 1) * 2 > FPlaces.size()) Grow();
      Put(TTokenHash{}(token), qint32(FBytes.size()), qint32(token.size()), kept);
      FBytes.append(token);
      ++FCount;
    }
    size_t size() const { return FCount; }
    void clear() {
      FPlaces.clear();
      FBytes.clear();
      FCount = 0;
      FMask = 0;
    }

  private:
    struct TPlace {
      size_t hash = 0;
      qint32 offset = 0;
      // -1 for a free place.
      qint32 size = -1;
      TKept kept;
    };
    void Put(size_t hash, qint32 offset, qint32 size, const TKept& kept) {
      size_t i = hash & FMask;
      while (FPlaces[i].size >= 0) i = (i + 1) & FMask;
      FPlaces[i] = {hash, offset, size, kept};
    }
    void Grow() {
      std::vector<TPlace> old = std::move(FPlaces);
      FPlaces.assign(old.empty() ? 64 : old.size() * 2, TPlace());
      FMask = FPlaces.size() - 1;
      for (const TPlace& place : old)
        if (place.size >= 0) Put(place.hash, place.offset, place.size, place.kept);
    }
    std::vector<TPlace> FPlaces;
    std::string FBytes;
    size_t FCount = 0;
    size_t FMask = 0;
  };
  // Looked up this many times, a column keeps looking while one token in four comes back.
  static constexpr qsizetype kTokensTried = 1024;

  // Widens by what the same token measured before; false when it measured nothing yet.
  bool WidenByToken(QByteArrayView token) {
    ++FTokensLooked;
    const TWidths* found = FTokenWidths.Find(std::string_view(token.data(), size_t(token.size())));
    if (!found) {
      // Columns whose tokens seldom come back (amounts, names) stop looking.
      if (FTokensLooked >= kTokensTried && FTokensFound * 4 < FTokensLooked) {
        FTokenWidthsOn = false;
        FTokenWidths.clear();
      }
      return false;
    }
    ++FTokensFound;
    Widen(*found);
    return true;
  }

  // The amount and widths the same token read before; nullptr when it read none yet.
  const TKeptAmount* FindKeptAmount(std::string_view token) {
    ++FAmountsLooked;
    const TKeptAmount* found = FAmountTokens.Find(token);
    if (found) {
      ++FAmountsFound;
    } else if (FAmountsLooked >= kTokensTried && FAmountsFound * 4 < FAmountsLooked) {
      // Amounts that seldom come back stop being looked up.
      FAmountTokensOn = false;
      FAmountTokens.clear();
    }
    return found;
  }

  TWidths WidthsOf(int word, const QString& text) {
    TWidths widths;
    widths.word = word;
    widths.width = FCanvas->GetTextWidth(text);
    // The widest word is where a column may be narrowed to; its widest whole line is what
    // shows the value uncut, and what room to spare is shared by.
    const bool manyLines = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    widths.line = manyLines ? FCanvas->GetMaxLineWidth(text) : widths.width;
    return widths;
  }

  void Widen(const TWidths& widths, const QByteArrayView* token = nullptr) {
    if (widths.word > FStatistic->MaxWidthWord) {
      FStatistic->MaxWidthWord = widths.word;
      FStatistic->MaxWidth = std::max(FStatistic->MaxWidth, widths.word);
    }
    FStatistic->TotAvgWidth += widths.width;
    FStatistic->MaxWidth = std::max(FStatistic->MaxWidth, widths.line);
    if (token && FTokenWidthsOn && token->size() <= kLongestToken &&
        FTokenWidths.size() < kTokensKept)
      FTokenWidths.Add(std::string_view(token->data(), size_t(token->size())), widths);
  }

  IValueCanvas* FCanvas;
  IUtf8Widths* FUtf8Widths;
  TDataTextType FTextType;
  std::unique_ptr<TColStatistic> FStatistic;
  qsizetype FCount = 0;
  // A countable column's scratch sum and what it adds up, in order: values, or amounts read from
  // kept tokens (no value).
  struct TAdded {
    TDataDstAbs* value;
    double amount;
  };
  std::unique_ptr<TDataDstAbs> FSum;
  std::vector<TAdded> FAdded;
  // Of them, values (which stand-ins may be).
  qsizetype FValuesToAdd = 0;
  QList<TDataDstAbs*> FValues;
  std::vector<double> FAmounts;
  // The sum adds amounts read from tokens; the stand-in last asked to read them, as one.
  IKeptAmounts* FSumAmounts = nullptr;
  TDataDstAbs* FAmountsOf = nullptr;
  IKeptAmounts* FKeptAmounts = nullptr;
  // What a value's own measure widens a statistic by.
  std::unique_ptr<TColStatistic> FWordOnly = std::make_unique<TColStatistic>();
  // What the members measured by their tokens, as long as tokens come back.
  TTokenTable<TWidths> FTokenWidths;
  qsizetype FTokensLooked = 0, FTokensFound = 0;
  bool FTokenWidthsOn = true;
  // What amounts read from tokens hold and measured, as long as tokens come back.
  TTokenTable<TKeptAmount> FAmountTokens;
  qsizetype FAmountsLooked = 0, FAmountsFound = 0;
  bool FAmountTokensOn = true;
};

// Asks the memory ahead for what measuring or checking a line touches: the line, its row, the
// record of the row's kept text, then the text and the members listed beside it, each a step
// further down the chain the nearer the line's turn. Of a million lines few stay in the cache.
// `lineAt(index)` gives the line at an index below `count`.
template <class TLineAt>
void FetchLinesAhead(TLineAt lineAt, qsizetype count, qsizetype at) {
  constexpr qsizetype kAhead = 8;
  const auto rowOf = [&lineAt, count](qsizetype line) -> const TTableRowDstAbs* {
    return line < count ? lineAt(line)->GetRow() : nullptr;
  };
  if (at + 4 * kAhead < count) __builtin_prefetch(lineAt(at + 4 * kAhead));
  if (const TTableRowDstAbs* row = rowOf(at + 3 * kAhead)) {
    __builtin_prefetch(row);
    __builtin_prefetch(reinterpret_cast<const char*>(row) + 64);
  }
  if (const TTableRowDstAbs* row = rowOf(at + 2 * kAhead)) TJsonParser::PrefetchKept(row, 1);
  if (const TTableRowDstAbs* row = rowOf(at + kAhead)) TJsonParser::PrefetchKept(row, 2);
}

// MeasureTaken past a member's token looked up (`unread`: it was, as `token`) and not found.
[[gnu::noinline]] void MeasureTakenOtherwise(TColumnMeasure& measure, TColumnValueReader& reader,
                                             size_t column, QString& text, bool unread,
                                             QByteArrayView token) {
  if (measure.Sums()) {
    unread = reader.UnreadTokenOf(column, token);
    if (unread && measure.MeasureKeptAmount(token, reader.StandInOf(column))) return;
    if (unread)
      measure.MeasureSummand(reader.ValueOf(column), token);
    else
      measure.Measure(reader.ValueOf(column));
    return;
  }
  QByteArrayView shown;
  if (reader.ShownTokenOf(column, shown) &&
      measure.MeasureShownToken(shown, unread ? &token : nullptr))
    return;
  if (reader.ShownTextOf(column, text))
    measure.MeasureShownText(text, unread ? &token : nullptr);
  else
    measure.Measure(reader.ValueOf(column), unread ? &token : nullptr);
}

// The column's member of the line the reader took last: a member of a kept row by what its
// token measured before (most members of most columns, without a call), else as its text or
// its value.
inline void MeasureTaken(TColumnMeasure& measure, TColumnValueReader& reader, size_t column,
                         QString& text) {
  QByteArrayView token;
  const bool unread =
      !measure.Sums() && measure.KeepsTokenWidths() && reader.UnreadTokenOf(column, token);
  if (unread && measure.MeasureKept(token)) return;
  MeasureTakenOtherwise(measure, reader, column, text, unread, token);
}

}  // namespace

std::unique_ptr<TColStatistic> TGridColumnAbs::ComputeStatistic(IValueCanvas* canvas,
                                                                TDataTextType textType,
                                                                const QList<IGridRow*>& rows,
                                                                const QString& caption) {
  TColumnMeasure measure(this, canvas, textType, rows.size(), caption);
  TColumnValueReader reader({this});
  reader.ReadShownValues();
  if (measure.MeasuresShownText()) reader.WantShownText(0);
  QString text;
  for (qsizetype i = 0; i < measure.Count(); ++i) {
    reader.Take(rows.at(i));
    MeasureTaken(measure, reader, 0, text);
    if ((i + 1) % TColumnMeasure::kAddedAtOnce == 0) {
      measure.AddBeforeRecycle();
      reader.Recycle();
    }
  }
  return measure.Finish();
}

void TGridColumnAbs::RefreshStatistic(IValueCanvas* canvas, const QList<IGridRow*>& rows) {
  SetStatistic(ComputeStatistic(canvas, TDataTextType::dttDisplay, rows, QString()));
}

// --- TGridRowList ------------------------------------------------------------------------------

IGridRow* TGridRowList::GetRow(int index) const {
  return index >= 0 && index < Count() ? Items(index) : nullptr;
}

IGridRow* TGridRowList::FindByRow(TTableRowDstAbs* row) const {
  if (!row) return nullptr;
  for (IGridRow* gridRow : *this)
    if (gridRow->GetRow() == row) return gridRow;
  return nullptr;
}

IGridRow* TGridRowList::FindById(qint64 rowId) const {
  for (IGridRow* gridRow : *this)
    if (gridRow->GetRowId() == rowId) return gridRow;
  return nullptr;
}

QString TGridRowList::GetIdsText() const {
  QString ids;
  for (IGridRow* gridRow : *this)
    TJsonValue::AppendCommaItem(ids, QString::number(gridRow->GetRowId()));
  return ids;
}

QList<IGridRow*> TGridRowList::Rows() const {
  QList<IGridRow*> rows;
  rows.reserve(Count());
  for (IGridRow* gridRow : *this) rows.append(gridRow);
  return rows;
}

int TGridRowList::CompareRows(int indexA, int indexB, IGridColumn* column) const {
  IGridRow* a = GetRow(indexA);
  IGridRow* b = GetRow(indexB);
  return TSortUtils::CompareRows(a && column ? a->GetValueForColumn(column) : nullptr,
                                 b && column ? b->GetValueForColumn(column) : nullptr, a, b,
                                 SortKeys, Ascending);
}

namespace {

// The lines' number and text keys of the last sort on this thread, kept for the next sort of
// the same lines (a second click on a header). A key follows from the value's class, definition
// and own text alone (such values show their own text alone), so an entry serves only a value
// with the same class and definition whose text is still of the same length and hash; anything
// else is read again. An entry stays in its slot from sort to sort of the same lines, and
// `places` names the slot of each place after the last sort: a line's entry is found by its
// place, and a sort neither moves the entries round nor makes them anew (at a million lines that
// costs as much as the keys), but writes each line's entry over its last one.
struct TSortMemo {
  struct TEntry {
    // The value, or for a row read from its kept text the line: compared, never followed.
    const void* value = nullptr;
    const std::type_info* valueClass = nullptr;
    const void* definition = nullptr;
    qsizetype textSize = 0;
    size_t textHash = 0;
    double number = 0;
    // The text key's place in `keys` and its length; no length for an empty text, which sorts
    // first.
    size_t keyAt = 0;
    quint32 keyLength = 0;
    // Side by side: an entry stays for every line until the next sort.
    bool kept = false;
    bool isNumber = false;
    // Of a kept row's member keyed from its token: the size and hash are the token's.
    bool fromToken = false;
    // Of a kept row's member keyed from its token (a text or a number): where the token lay in
    // the row's kept text; the hash is the token's.
    const char* token = nullptr;
    qsizetype tokenSize = 0;
  };
  const void* list = nullptr;
  const void* column = nullptr;
  // The collator's locale the text keys were made in.
  QString locale;
  std::vector<TEntry> entries;
  std::vector<quint32> places;
  // The slots in the order their lines lie in memory.
  std::vector<quint32> byAddress;
  // The entry of the line at that place, nil beyond the lines.
  const TEntry* At(size_t place) const {
    return place < places.size() ? &entries[places[place]] : nullptr;
  }
  // The text keys, one after the other.
  std::string keys;
  // The lines in the order the sort left them; whether their keys, all numbers or all texts,
  // told every two of them apart, else with the ids alone (`byIds`) after them; which way round
  // they went.
  std::vector<IGridRow*> lines;
  bool distinct = false;
  bool byIds = false;
  bool ascending = true;
  // With `byIds`, per slot: whether the line's key was another's too, and then its id's code.
  struct TTie {
    quint64 id = 0;
    bool tied = false;
  };
  std::vector<TTie> ties;

  static size_t HashOf(const QString& text) { return qHash(text, size_t(0x9e3779b97f4a7c15ull)); }
  static bool Serves(const TEntry& entry, const void* identity, bool kept, TDataDstAbs* value) {
    return entry.value == identity && entry.kept == kept && !entry.fromToken &&
           *entry.valueClass == typeid(*value) && entry.definition == value->GetDefinition() &&
           entry.textSize == value->GetText().size() && entry.textHash == HashOf(value->GetText());
  }
};

thread_local TSortMemo sortMemo;

// The lines of one sort mostly share their column list: its "id" column is looked up once.
struct TIdColumnMemo {
  TGridColumnList* columns = nullptr;
  IGridColumn* column = nullptr;
  bool known = false;
};

// The id value a kept plain line's row lists before its kept members, where the line's
// FindValueByName("id") would find that value only after making the row's values; else nullptr.
TDataDstAbs* KeptIdValue(IGridRow* line, TIdColumnMemo& memo) {
  TTableRowDstAbs* row = line->GetRow();
  if (!row || !row->HasDeferredMembers() || typeid(*line) != typeid(TGridRow)) return nullptr;
  static const QString kId = QStringLiteral("id");
  if (!row->HasIdValue() || line->FindColumnValue(kId)) return nullptr;
  // A column of that name that is not a member by name looks elsewhere.
  TGridColumnList* columns = line->GetColumns();
  if (!memo.known || memo.columns != columns) {
    memo.known = true;
    memo.columns = columns;
    memo.column = columns ? columns->FindByName(kId) : nullptr;
  }
  IGridColumn* column = memo.column;
  if (column && column->ColumnType != 0 && column->ColumnType != 1) return nullptr;
  // Made now when due, beside the kept text.
  return row->GetIdValue();
}

// Text keys compare byte by byte, the shorter first when one begins the other; an empty text's
// (no bytes) sorts first. The first eight bytes, read as one number, decide most comparisons
// without reaching the keys themselves.
struct TTextKeyRef {
  quint64 head = 0;
  const char* bytes = nullptr;
  quint32 length = 0;
  static TTextKeyRef Of(const std::string& keys, size_t at, quint32 length) {
    TTextKeyRef ref;
    ref.bytes = keys.data() + at;
    ref.length = length;
    for (quint32 i = 0; i < 8; ++i)
      ref.head = (ref.head << 8) | (i < length ? quint8(ref.bytes[i]) : 0u);
    return ref;
  }
  static int Compare(const TTextKeyRef& a, const TTextKeyRef& b) {
    if (a.head != b.head) return a.head < b.head ? -1 : 1;
    const int result = std::memcmp(a.bytes, b.bytes, std::min(a.length, b.length));
    if (result != 0) return result < 0 ? -1 : 1;
    return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
  }
};

// A number's code, ordered as the numbers are (negative below positive, each in its order; -0
// as 0, equal to it). Not for NaN.
quint64 CodeOfNumber(double number) {
  if (number == 0) number = 0;
  quint64 bits = 0;
  std::memcpy(&bits, &number, sizeof bits);
  return (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
}

// An item ordered by its code and then a few bits of `rest` (from bit 32 on), carrying the place
// it came from in the rest's low 32 bits.
struct TCoded {
  quint64 code;
  quint64 rest;
};

// Orders items by their codes and the `minorBits` of their rests above the place, equal items
// keeping the order they came in: a radix sort, eleven bits a pass, which costs the same per
// item however many there are (a sort by comparisons costs ever more per item, and most of its
// comparisons meet keys far apart in memory); passes whose digit every item shares are left out.
// `other` is room the sort may use, kept by the caller for the next sort.
void SortByCodes(std::vector<TCoded>& items, int minorBits, std::vector<TCoded>& other) {
  constexpr int kBits = 11;
  constexpr quint64 kMask = (quint64(1) << kBits) - 1;
  struct TPass {
    bool minor;
    int shift;
  };
  std::vector<TPass> passes;
  for (int shift = 0; shift < minorBits; shift += kBits) passes.push_back({true, 32 + shift});
  for (int shift = 0; shift < 64; shift += kBits) passes.push_back({false, shift});
  auto digit = [](const TCoded& item, const TPass& pass) {
    return size_t(((pass.minor ? item.rest : item.code) >> pass.shift) & kMask);
  };
  const size_t digits = size_t(kMask) + 1;
  std::vector<quint32> counts(passes.size() * digits);
  for (const TCoded& item : items)
    for (size_t p = 0; p < passes.size(); ++p) ++counts[p * digits + digit(item, passes[p])];
  other.resize(items.size());
  for (size_t p = 0; p < passes.size() && !items.empty(); ++p) {
    quint32* count = &counts[p * digits];
    if (count[digit(items.front(), passes[p])] == items.size()) continue;
    quint32 sum = 0;
    for (size_t d = 0; d < digits; ++d) sum += std::exchange(count[d], sum);
    for (const TCoded& item : items) other[count[digit(item, passes[p])]++] = item;
    items.swap(other);
  }
}

// The ids that break ties where they order plainly, each as a number that orders as
// TSortUtils::CompareValues orders them: numbers of one class (CompareWith orders those by
// their sort numbers), or values of the base class (ordered by the collation of their display
// texts) whose texts are ASCII digits alone, which the collation orders as their characters
// (digits by their values, a text that begins another first), up to 18 of them: each digit
// counts one more than its value, in base 11, the shorter text padded with nothing (0).
class TIdOrder {
public:
  bool Read(TDataDstAbs* id, quint64& code) {
    if (!id) return false;
    const std::type_info& type = typeid(*id);
    if (FClass && type != *FClass) return false;
    FClass = &type;
    double number = 0;
    if (FMode != kText && id->GetSortNumber(number) && !std::isnan(number)) {
      FMode = kNumber;
      code = CodeOfNumber(number);
      return true;
    }
    if (FMode == kNumber || type != typeid(TDataDstAbs)) return false;
    FMode = kText;
    // What GetDisplayTextPlain answers for a value of the base class, without its format.
    const QString text = id->GetString();
    if (text.isEmpty() || text.size() > 18) return false;
    code = 0;
    for (qsizetype i = 0; i < 18; ++i) {
      const char16_t c = i < text.size() ? text.at(i).unicode() : u'0' - 1;
      if (i < text.size() && (c < u'0' || c > u'9')) return false;
      code = code * 11 + quint64(c - (u'0' - 1));
    }
    return true;
  }

private:
  enum { kUnknown, kNumber, kText } FMode = kUnknown;
  const std::type_info* FClass = nullptr;
};

// A line's text key as the text sort holds it: eight bytes from `depth` on, read as one number,
// and how many bytes the key has from there (9: more than those eight).
struct TTextSortKey {
  quint64 head = 0;
  const char* bytes = nullptr;
  quint32 length = 0;
  quint32 index = 0;
  quint64 id = 0;
  quint32 tail = 0;
  void Load(size_t depth) {
    const size_t rest = length > depth ? length - depth : 0;
    head = 0;
    for (size_t i = 0; i < 8; ++i) head = (head << 8) | (i < rest ? quint8(bytes[depth + i]) : 0u);
    tail = quint32(std::min<size_t>(rest, 9));
  }
};

// Orders text keys as a stable sort by TTextKeyRef::Compare would (equal keys by id when
// `byId`, then in their order; descending turns keys and ids round), reaching each key a few
// times instead of at every comparison: the lines are ordered by eight bytes held beside them,
// and only lines equal in those go on, past the bytes they all share, to the next eight.
void SortTextKeys(std::vector<TTextSortKey>& keys, bool ascending, bool byId) {
  auto less = [ascending, byId](const TTextSortKey& a, const TTextSortKey& b) {
    int result = a.head != b.head   ? (a.head < b.head ? -1 : 1)
                 : a.tail != b.tail ? (a.tail < b.tail ? -1 : 1)
                                    : 0;
    if (result == 0 && byId) result = a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
    if (result != 0) return (ascending ? result : -result) < 0;
    return a.index < b.index;
  };
  struct TPart {
    size_t from, to, depth;
  };
  std::vector<TPart> parts{{0, keys.size(), 0}};
  // Room for the radix sorts, made once: each part after the first reuses it.
  std::vector<TCoded> coded, other;
  std::vector<TTextSortKey> sorted;
  while (!parts.empty()) {
    const TPart part = parts.back();
    parts.pop_back();
    for (size_t i = part.from; i < part.to; ++i) keys[i].Load(part.depth);
    const size_t size = part.to - part.from;
    if (byId || size < 256) {
      std::sort(keys.begin() + qsizetype(part.from), keys.begin() + qsizetype(part.to), less);
    } else {
      // Equal heads and lengths stay in their order, which is their places' (the keys start in
      // that order, and every part keeps it among equal keys): as `less` orders them.
      coded.resize(size);
      for (size_t i = 0; i < size; ++i) {
        const TTextSortKey& key = keys[part.from + i];
        const quint64 tail = ascending ? key.tail : 9 - key.tail;
        coded[i] = {ascending ? key.head : ~key.head, (tail << 32) | i};
      }
      SortByCodes(coded, 4, other);
      sorted.resize(size);
      for (size_t i = 0; i < size; ++i) sorted[i] = keys[part.from + quint32(coded[i].rest)];
      std::copy(sorted.begin(), sorted.begin() + qsizetype(size),
                keys.begin() + qsizetype(part.from));
    }
    for (size_t from = part.from; from < part.to;) {
      size_t to = from + 1;
      while (to < part.to && keys[to].head == keys[from].head && keys[to].tail == keys[from].tail)
        ++to;
      if (to - from > 1 && keys[from].tail == 9) {
        // The bytes every key of the run has in common after these eight are stepped over.
        const size_t depth = part.depth + 8;
        const TTextSortKey& first = keys[from];
        size_t common = first.length - depth;
        for (size_t i = from + 1; i < to && common > 0; ++i) {
          const TTextSortKey& key = keys[i];
          const size_t most = std::min<size_t>(common, key.length - depth);
          size_t same = 0;
          while (same < most && key.bytes[depth + same] == first.bytes[depth + same]) ++same;
          common = same;
        }
        parts.push_back({from, to, depth + common});
      }
      from = to;
    }
  }
}

// Places in the order of their addresses (a radix sort: it costs the same per place however
// many there are); places already in that order are left as they are.
void OrderByAddress(std::vector<std::pair<quintptr, quint32>>& visits) {
  if (std::is_sorted(visits.begin(), visits.end())) return;
  quintptr low = std::numeric_limits<quintptr>::max(), high = 0;
  for (const auto& visit : visits) {
    low = std::min(low, visit.first);
    high = std::max(high, visit.first);
  }
  // Lines are larger than 16 bytes: the bits below tell none apart.
  const quintptr span = (high - low) >> 4;
  constexpr int kBits = 11;
  std::vector<std::pair<quintptr, quint32>> other(visits.size());
  std::vector<quint32> counts(size_t(1) << kBits);
  for (int shift = 0; shift == 0 || (span >> shift) != 0; shift += kBits) {
    std::fill(counts.begin(), counts.end(), 0u);
    auto digit = [&](quintptr address) {
      return size_t((((address - low) >> 4) >> shift) & ((quintptr(1) << kBits) - 1));
    };
    for (const auto& visit : visits) ++counts[digit(visit.first)];
    quint32 sum = 0;
    for (quint32& count : counts) sum += std::exchange(count, sum);
    for (const auto& visit : visits) other[counts[digit(visit.first)]++] = visit;
    visits.swap(other);
  }
}

}  // namespace

void TGridRowList::Sort(IGridColumn* column, IGridColumn* second) {
  // Each line's value of the column is looked up once, not at every comparison; so is the
  // number or the text key of a value ordered by one (unless sort paths order it), and so are the
  // values of the further sort names and the id that break ties (each on first need). The lines
  // sort as small keys beside their places; the number and text keys are kept for the next sort.
  // A row still kept as text gives its key from its member's text, read as the column reader
  // reads it; the values a comparison needs (ties, values without a key) are read the same way
  // into stand-ins, so the sort leaves the rows kept unless sort paths order a value.
  using TEntry = TSortMemo::TEntry;
  struct TKeyed {
    IGridRow* row = nullptr;
    // Unset while the row is kept as text (`kept`): its member is then read on need into a
    // stand-in of the reader, which stays until the sort ends.
    mutable TDataDstAbs* value = nullptr;
    mutable bool kept = false;
    bool present = false;
    // The line's key is the one the last sort gave it.
    bool sameKey = false;
    enum { kOther, kNumber, kText } kind = kOther;
    TDataDstAbs* Value(IGridColumn* column, TColumnValueReader& reader) const {
      if (kept) {
        kept = false;
        reader.Take(row);
        value = reader.ValueOf(0);
      }
      return value;
    }
    // What the tie-breaks read, made for the few lines that meet a tie: a line otherwise takes
    // 32 bytes, and the lines are many.
    struct TTie {
      // The second column's value, once read.
      bool secondRead = false;
      TDataDstAbs* secondValue = nullptr;
      // The further sort names' values, as far as read.
      std::vector<TDataDstAbs*> further;
      // The tie-breaking id: its value, and its number when its class orders by one.
      bool idRead = false;
      bool idNumbered = false;
      TDataDstAbs* id = nullptr;
      const std::type_info* idClass = nullptr;
      double idNumber = 0;
    };
    mutable std::unique_ptr<TTie> tie;
    TTie& Tie() const {
      if (!tie) tie = std::make_unique<TTie>();
      return *tie;
    }
    // A kept row's value of the second column is read into a stand-in of the reader, which
    // stays until the sort ends.
    TDataDstAbs* Second(IGridColumn* by, TColumnValueReader& reader) const {
      TTie& read = Tie();
      if (!read.secondRead) {
        read.secondRead = true;
        reader.Take(row);
        read.secondValue = reader.ValueOf(0);
        TDataDefinition* definition =
            read.secondValue ? read.secondValue->GetDefinition() : nullptr;
        // Sort paths lead to other rows: only the row's own value follows them.
        if (reader.TookKeptText() && definition && !definition->SortFields.isEmpty())
          read.secondValue = row->GetValueForColumn(by);
      }
      return read.secondValue;
    }
    // As FindValueByName; a kept row's member shown by the grid's column of that name is read
    // into a stand-in of that column's reader.
    TDataDstAbs* Further(const QStringList& names, qsizetype index,
                         std::vector<std::unique_ptr<TColumnValueReader>>& readers) const {
      std::vector<TDataDstAbs*>& further = Tie().further;
      while (qsizetype(further.size()) <= index) {
        const size_t at = further.size();
        const QString& name = names.at(qsizetype(at));
        TDataDstAbs* found = nullptr;
        bool decided = false;
        TGridColumnList* columns = row ? row->GetColumns() : nullptr;
        IGridColumn* column = columns ? columns->FindByName(name) : nullptr;
        if (column && row->GetRow() && row->GetRow()->HasDeferredMembers()) {
          if (readers.size() <= at) readers.resize(at + 1);
          if (!readers[at])
            readers[at] = std::make_unique<TColumnValueReader>(std::vector<IGridColumn*>{column});
          TColumnValueReader& reader = *readers[at];
          // The reader serves the column it was made for.
          if (reader.Column(0) == column) {
            reader.Take(row);
            found = reader.ValueOf(0);
            TDataDefinition* definition = found ? found->GetDefinition() : nullptr;
            if (!reader.TookKeptText() || (definition && !definition->SortFields.isEmpty()))
              found = nullptr;
            // A member the kept text lacks is found nowhere else by a name without a path
            // unless the line holds a value of that name itself.
            decided = found || (reader.TookKeptText() && !name.contains(QLatin1Char('.')) &&
                                !row->FindColumnValue(name));
          }
        }
        further.push_back(decided ? found : (row ? row->FindValueByName(name) : nullptr));
      }
      return further[size_t(index)];
    }
    const TTie& ReadId(TIdColumnMemo& idColumn) const {
      TTie& read = Tie();
      if (read.idRead) return read;
      read.idRead = true;
      read.id = row ? KeptIdValue(row, idColumn) : nullptr;
      if (!read.id) read.id = row ? row->FindValueByName(QStringLiteral("id")) : nullptr;
      read.idNumbered = read.id && read.id->GetSortNumber(read.idNumber);
      if (read.id) read.idClass = &typeid(*read.id);
      return read;
    }
    // The id a tie of the ids alone compares: a kept plain line's from its row, which stays
    // kept; a plain line's whose row is read as a tie would look it up; else none.
    TDataDstAbs* PlainId(TIdColumnMemo& idColumn) const {
      if (TDataDstAbs* id = KeptIdValue(row, idColumn)) return id;
      TTableRowDstAbs* read = row->GetRow();
      if (!read || read->HasDeferredMembers() || typeid(*row) != typeid(TGridRow)) return nullptr;
      return ReadId(idColumn).id;
    }
  };
  const size_t count = size_t(Count());
  // The keys of the last sort serve only the same lines' next sort by the same column.
  TSortMemo old = std::move(sortMemo);
  sortMemo = TSortMemo();
  TSortMemo memo;
  memo.list = this;
  memo.column = column;
  memo.locale = QLocale().name();
  const bool oldUsable = old.list == this && old.column == column && old.locale == memo.locale;
  if (!oldUsable) old = TSortMemo();
  // The slot of each line's entry: the last sort's of its place, where that sort had as many
  // lines, else a new one (by the line's place, or its address once the lines are ordered so).
  const bool inPlace = oldUsable && old.places.size() == count && old.entries.size() == count;
  std::vector<quint32> slots;
  if (inPlace) {
    slots = std::move(old.places);
    memo.entries = std::move(old.entries);
  } else {
    slots.resize(count);
    for (size_t i = 0; i < count; ++i) slots[i] = quint32(i);
    memo.entries.resize(count);
  }
  // The line's entry of the last sort, taken out of its slot (the slot is left empty for this
  // sort's), or nil.
  auto takeBefore = [&](size_t i, TEntry& was) -> const TEntry* {
    if (!inPlace) return old.At(i);
    TEntry& slot = memo.entries[slots[i]];
    was = slot;
    slot = TEntry();
    return &was;
  };
  // The last sort's keys stay where they lie, and a key that serves again is not copied: the
  // keys made anew follow them. Room for the keys at once: growing the buffer would copy them
  // and touch fresh pages again.
  memo.keys = std::move(old.keys);
  if (memo.keys.empty()) memo.keys.reserve(count * 64);
  const size_t keptKeys = memo.keys.size();
  std::vector<TKeyed> rows(count);
  const TTextSortKeys textKeys;
  QString text;
  // Whether the line's key is the one the last sort's entry held.
  auto noteSame = [&](size_t i, const TEntry* before) {
    const TEntry& now = memo.entries[slots[i]];
    rows[i].sameKey =
        before && before->isNumber == now.isNumber &&
        (now.isNumber ? before->number == now.number
                      : before->keyLength == now.keyLength &&
                            (before->keyAt == now.keyAt ||
                             std::memcmp(memo.keys.data() + before->keyAt,
                                         memo.keys.data() + now.keyAt, now.keyLength) == 0));
  };
  // The line's key from the value (a stand-in of a kept row's member while `kept`).
  auto readKey = [&](size_t i, TDataDstAbs* value, bool kept, const TEntry* before) {
    TKeyed& keyed = rows[i];
    TEntry& entry = memo.entries[slots[i]];
    TDataDefinition* definition = value ? value->GetDefinition() : nullptr;
    if (!value || (definition && !definition->SortFields.isEmpty())) return;
    const void* identity = kept ? static_cast<const void*>(keyed.row) : value;
    if (before && before->value && TSortMemo::Serves(*before, identity, kept, value)) {
      entry = *before;
      keyed.kind = entry.isNumber ? TKeyed::kNumber : TKeyed::kText;
    } else if (value->GetSortNumber(entry.number)) {
      keyed.kind = TKeyed::kNumber;
      entry.isNumber = true;
    } else if (value->GetSortText(text)) {
      keyed.kind = TKeyed::kText;
      if (!text.isEmpty()) {
        entry.keyAt = memo.keys.size();
        entry.keyLength = quint32(textKeys.Append(text, memo.keys));
      }
    }
    // Only a key that follows from the value's own text is kept for the next sort.
    if (keyed.kind != TKeyed::kOther && !entry.value && value->ShowsOwnTextAlone()) {
      entry.value = identity;
      entry.kept = kept;
      entry.valueClass = &typeid(*value);
      entry.definition = definition;
      entry.textSize = value->GetText().size();
      entry.textHash = TSortMemo::HashOf(value->GetText());
    }
    noteSame(i, before);
  };
  // Each line's key is read as the line is visited, into its slot: a kept row's from the member's
  // stand-in, which then serves the next row; a member ordered by sort paths, which lead to
  // other rows, makes the row's value.
  for (size_t i = 0; i < count; ++i) rows[i].row = Items(int(i));
  // Equal keys: the second column, the further sort names, then the ids, as
  // TSortUtils::CompareRows goes on.
  if (second == column) second = nullptr;
  const bool idsAlone = !second && SortKeys.isEmpty() && column && count > 1;
  TIdColumnMemo idColumn;
  TColumnValueReader reader({column});
  TColumnValueReader heldReader({column});
  // A kept member whose class shows its text as it stands, and sorts by what it shows, gives
  // its key from that text, and an amount its number from its token, without a stand-in: the
  // class of the column's stand-ins (one for every kept row the reader reads) tells once.
  reader.WantShownText(0);
  enum class TKnown { kUnknown, kYes, kNo };
  TKnown shownSorts = TKnown::kUnknown;
  const std::type_info* shownClass = nullptr;
  const void* shownDefinition = nullptr;
  TColumnValueReader checkReader({column});
  TDataDstAbs* tokenNumbers = nullptr;
  bool tokenNumbersKnown = false;
  // Whether the stand-in of the row's member sorts by the text shown, as the check of the first
  // such row tells.
  auto shownTextSorts = [&](IGridRow* row, QByteArrayView token) {
    TJsonParser::ReadKeptText(token, text);
    checkReader.Take(row);
    TDataDstAbs* standIn = checkReader.ValueOf(0);
    TDataDefinition* definition = standIn ? standIn->GetDefinition() : nullptr;
    double number = 0;
    QString sortText;
    const bool sorts = standIn && standIn->ShowsOwnTextAlone() &&
                       (!definition || definition->SortFields.isEmpty()) &&
                       !standIn->GetSortNumber(number) && standIn->GetSortText(sortText) &&
                       sortText == text;
    if (sorts) {
      shownClass = &typeid(*standIn);
      shownDefinition = definition;
    }
    checkReader.Recycle();
    return sorts;
  };
  // The key of a kept row's member from the text it shows (its token's bytes, or the text they
  // read as), or the last sort's for the same token.
  // A token found again where the last sort found it comes with its hash, which matched.
  auto keyShownText = [&](size_t i, QByteArrayView token, const TEntry* before,
                          const size_t* knownHash = nullptr) {
    TKeyed& keyed = rows[i];
    TEntry& entry = memo.entries[slots[i]];
    const size_t hash = knownHash ? *knownHash : qHash(token, size_t(0x9e3779b97f4a7c15ull));
    if (before && before->value == keyed.row && before->kept && before->fromToken &&
        *before->valueClass == *shownClass && before->definition == shownDefinition &&
        before->textSize == token.size() && before->textHash == hash) {
      entry = *before;
    } else {
      const QByteArrayView raw = TJsonParser::KeptTokenBytes(token);
      entry.keyAt = memo.keys.size();
      if (!raw.isEmpty() && !raw.contains('\\'))
        entry.keyLength = quint32(textKeys.AppendUtf8(raw, memo.keys));
      if (entry.keyLength == 0 && !raw.isEmpty()) {
        TJsonParser::ReadKeptText(token, text);
        if (!text.isEmpty()) entry.keyLength = quint32(textKeys.Append(text, memo.keys));
      }
    }
    entry.value = keyed.row;
    entry.kept = true;
    entry.fromToken = true;
    entry.valueClass = shownClass;
    entry.definition = shownDefinition;
    entry.textSize = token.size();
    entry.textHash = hash;
    entry.token = token.data();
    entry.tokenSize = token.size();
    keyed.kind = TKeyed::kText;
    keyed.present = true;
    keyed.kept = true;
    noteSame(i, before);
  };
  // A kept row's number from its member's token; the last sort's number of the same token (its
  // place, size and hash) read by the same class and definition serves again.
  auto keyNumber = [&](size_t i, QByteArrayView token, const TEntry* before,
                       const size_t* knownHash = nullptr) {
    TEntry& entry = memo.entries[slots[i]];
    const size_t hash = knownHash ? *knownHash : qHash(token, size_t(0x9e3779b97f4a7c15ull));
    const std::type_info* numberClass = &typeid(*tokenNumbers);
    const void* definition = tokenNumbers->GetDefinition();
    if (before && before->isNumber && before->token == token.data() &&
        before->tokenSize == token.size() && before->textHash == hash && before->valueClass &&
        *before->valueClass == *numberClass && before->definition == definition)
      entry.number = before->number;
    else if (!tokenNumbers->GetKeptSortNumber(token, entry.number))
      return false;
    entry.isNumber = true;
    entry.token = token.data();
    entry.tokenSize = token.size();
    entry.textHash = hash;
    entry.valueClass = numberClass;
    entry.definition = definition;
    TKeyed& keyed = rows[i];
    keyed.kind = TKeyed::kNumber;
    keyed.present = true;
    keyed.kept = true;
    noteSame(i, before);
    return true;
  };
  // The table of the kept rows the column reader reads (the first one's).
  const TTableDstAbs* keptTable = nullptr;
  // The token the line's member had in the last sort: there still while the line's row keeps
  // the same text and lists no member beside it but its id value, as the reader then finds it.
  // The members are stepped through only up to it.
  auto tokenAgain = [&](IGridRow* line, const TEntry& before, QByteArrayView& token) {
    if (typeid(*line) != typeid(TGridRow)) return false;
    TTableRowDstAbs* row = line->GetRow();
    if (!row || !row->HasDeferredMembers() || row->GetTable() != keptTable) return false;
    if (!ListsOnlyItsIdBesideKeptText(row)) return false;
    TJsonParser::TKeptMembers members(row);
    TJsonParser::TKeptMember member;
    const auto at = reinterpret_cast<quintptr>(before.token);
    while (members.Next(member)) {
      const auto place = reinterpret_cast<quintptr>(member.value.data());
      if (place < at) continue;
      if (place != at || member.value.size() != before.tokenSize) return false;
      token = member.value;
      return qHash(token, size_t(0x9e3779b97f4a7c15ull)) == before.textHash;
    }
    return false;
  };
  // The lines are read in the order they lie in memory, which after another sort is far from
  // their order in the list: read in the list's order nearly every line would miss the caches.
  // The places in that order; lines still where the last sort left them keep their slots, whose
  // order that sort kept.
  std::vector<quint32> visits(column ? count : 0);
  bool sameLines =
      inPlace && !visits.empty() && old.byAddress.size() == count && old.lines.size() == count;
  for (size_t i = 0; sameLines && i < count; ++i) sameLines = rows[i].row == old.lines[i];
  if (sameLines) {
    std::vector<quint32> placeOfSlot(count);
    for (size_t i = 0; i < count; ++i) placeOfSlot[slots[i]] = quint32(i);
    for (size_t k = 0; k < count; ++k) visits[k] = placeOfSlot[old.byAddress[k]];
    memo.byAddress = std::move(old.byAddress);
  } else if (!visits.empty()) {
    std::vector<std::pair<quintptr, quint32>> byAddress(count);
    for (size_t i = 0; i < count; ++i)
      byAddress[i] = {reinterpret_cast<quintptr>(rows[i].row), quint32(i)};
    OrderByAddress(byAddress);
    memo.byAddress.resize(count);
    for (size_t k = 0; k < count; ++k) {
      visits[k] = byAddress[k].second;
      // Entries made anew take their slots in that order too: the visits then step through them
      // one after the other, this time and while the lines stay.
      if (!inPlace) slots[visits[k]] = quint32(k);
      memo.byAddress[k] = slots[visits[k]];
    }
  }
  // The places visited lie far apart in `rows` and the entries: a few visits ahead are
  // fetched while this one reads its row.
  constexpr size_t kAhead = 6;
  // Lines the last sort told apart by their ids alone after their keys stay in order only while
  // those ids stand: the tied lines' ids are read beside their keys, while the rows are at hand.
  bool tiesHold = old.distinct && old.byIds && idsAlone && old.lines.size() == count;
  TIdOrder tieOrder;
  // The ties stay in their slots too (the last sort told its lines apart by their ids, so it had
  // as many lines and kept its entries: `inPlace`).
  if (tiesHold) {
    memo.ties = std::move(old.ties);
    if (memo.ties.size() != count) memo.ties.assign(count, {});
  }
  // A visit reads the line, its row, the row's kept text (its record, then the text) and, for a
  // tied line, the row's id value and its text: each found through the one before, far apart in
  // memory at many lines. Each is asked for ahead of its turn, a step further down that chain
  // the nearer the turn.
  auto rowAhead = [&](size_t visit) -> TTableRowDstAbs* {
    const IGridRow* line = visit < visits.size() ? rows[visits[visit]].row : nullptr;
    return line ? line->GetRow() : nullptr;
  };
  for (size_t visit = 0; visit < visits.size(); ++visit) {
    if (visit + 5 * kAhead < visits.size()) __builtin_prefetch(&slots[visits[visit + 5 * kAhead]]);
    if (visit + 4 * kAhead < visits.size()) {
      const size_t ahead = visits[visit + 4 * kAhead];
      __builtin_prefetch(&rows[ahead], 1);
      // The line's entry, the last sort's where it is not written over.
      __builtin_prefetch(&memo.entries[slots[ahead]], 1);
      if (tiesHold) __builtin_prefetch(&memo.ties[slots[ahead]], 1);
      if (!inPlace && ahead < old.places.size() && old.places[ahead] < old.entries.size())
        __builtin_prefetch(&old.entries[old.places[ahead]]);
    }
    if (visit + 3 * kAhead < visits.size())
      __builtin_prefetch(rows[visits[visit + 3 * kAhead]].row);
    if (const TTableRowDstAbs* row = rowAhead(visit + 2 * kAhead)) {
      __builtin_prefetch(row);
      __builtin_prefetch(reinterpret_cast<const char*>(row) + 64);
    }
    if (const TTableRowDstAbs* row = rowAhead(visit + kAhead)) {
      TJsonParser::PrefetchKept(row, 1);
      if (tiesHold && row->FindIdValue()) __builtin_prefetch(row->FindIdValue());
    }
    if (const TTableRowDstAbs* row = rowAhead(visit + kAhead / 2)) {
      TJsonParser::PrefetchKept(row, 2);
      if (tiesHold && row->FindIdValue())
        __builtin_prefetch(row->FindIdValue()->GetText().constData());
    }
    const size_t i = visits[visit];
    TKeyed& keyed = rows[i];
    if (tiesHold) {
      TSortMemo::TTie& tie = memo.ties[slots[i]];
      if (tie.tied) {
        quint64 id = 0;
        tiesHold = tieOrder.Read(keyed.PlainId(idColumn), id) && id == tie.id;
        tie = {id, true};
      }
    }
    TEntry was;
    const TEntry* before = takeBefore(i, was);
    // A kept row whose text is the one the last sort read gives its member's token from where
    // that sort found it, without stepping through the row's members again.
    if (before && before->token &&
        (before->fromToken ? shownSorts == TKnown::kYes : before->isNumber && tokenNumbers)) {
      QByteArrayView token;
      if (tokenAgain(keyed.row, *before, token)) {
        if (before->fromToken) {
          keyShownText(i, token, before, &before->textHash);
          continue;
        }
        if (keyNumber(i, token, before, &before->textHash)) continue;
      }
    }
    reader.Take(keyed.row);
    if (reader.TookKeptText()) {
      TColumnValueReader* from = &reader;
      QByteArrayView token;
      if (!keptTable) keptTable = keyed.row->GetRow()->GetTable();
      if (reader.ShownTokenOf(0, token)) {
        if (shownSorts == TKnown::kUnknown)
          shownSorts = shownTextSorts(keyed.row, token) ? TKnown::kYes : TKnown::kNo;
        if (shownSorts == TKnown::kYes) {
          keyShownText(i, token, before);
          reader.Recycle();
          continue;
        }
        // The member is read as any other.
        reader.Recycle();
        from = &checkReader;
        checkReader.Take(keyed.row);
      }
      if (tokenNumbers && from->UnreadTokenOf(0, token) && keyNumber(i, token, before)) {
        from->Recycle();
        continue;
      }
      TDataDstAbs* standIn = from->ValueOf(0);
      TDataDefinition* definition = standIn ? standIn->GetDefinition() : nullptr;
      keyed.present = standIn != nullptr;
      if (definition && !definition->SortFields.isEmpty()) {
        keyed.value = keyed.row->GetValueForColumn(column);
        readKey(i, keyed.value, false, before);
      } else if (standIn) {
        if (!tokenNumbersKnown) {
          // Every stand-in of the column is of this class, bound as this one.
          tokenNumbersKnown = true;
          if (standIn->ShowsOwnTextAlone()) tokenNumbers = standIn;
        }
        readKey(i, standIn, true, before);
        keyed.kept = true;
      }
      from->Recycle();
    } else {
      keyed.value = reader.ValueOf(0);
      readKey(i, keyed.value, false, before);
    }
  }
  bool allNumbers = true, allTexts = true;
  for (size_t i = 0; i < count; ++i) {
    TKeyed& keyed = rows[i];
    if (!keyed.kept) {
      // Without a column no line was visited: each entry is still to be emptied.
      if (visits.empty()) {
        TEntry was;
        readKey(i, keyed.value, false, takeBefore(i, was));
      }
      keyed.present = keyed.value != nullptr;
    }
    allNumbers = allNumbers && keyed.kind == TKeyed::kNumber;
    allTexts = allTexts && keyed.kind == TKeyed::kText;
  }
  // Lines whose keys told them all apart last time, still where that sort left them and with the
  // same keys, are in order already: turned round, or as they are the same way round. Ties
  // aside, the tie-breaks had no say.
  bool inOrder = old.distinct && (allNumbers || allTexts) && old.lines.size() == count &&
                 (!old.byIds || tiesHold);
  for (size_t i = 0; inOrder && i < count; ++i)
    inOrder = rows[i].row == old.lines[i] && rows[i].sameKey;
  // Keys no line holds any more are dropped once they take as much room as the others (they
  // grow only by keys made anew).
  size_t heldBytes = 0;
  if (memo.keys.size() != keptKeys)
    for (const TEntry& entry : memo.entries) heldBytes += entry.keyLength;
  if (memo.keys.size() != keptKeys && memo.keys.size() > 2 * heldBytes + 4096) {
    std::string held;
    held.reserve(std::max(heldBytes, count * 64));
    for (TEntry& entry : memo.entries) {
      if (entry.keyLength == 0) continue;
      held.append(memo.keys, entry.keyAt, entry.keyLength);
      entry.keyAt = held.size() - entry.keyLength;
    }
    memo.keys.swap(held);
  }
  const bool turned = old.ascending != Ascending;
  const bool tiedBefore = old.byIds;
  old = TSortMemo();
  const std::vector<TEntry>& entries = memo.entries;
  auto textKey = [&](const TEntry& entry) {
    return TTextKeyRef::Of(memo.keys, entry.keyAt, entry.keyLength);
  };
  auto compareKeys = [&](quint32 a, quint32 b) {
    const TEntry& x = entries[slots[a]];
    const TEntry& y = entries[slots[b]];
    if (x.isNumber) return x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
    return TTextKeyRef::Compare(textKey(x), textKey(y));
  };
  TColumnValueReader secondReader({second});
  std::vector<std::unique_ptr<TColumnValueReader>> furtherReaders;
  auto compareTie = [this, second, &secondReader, &furtherReaders, &idColumn](const TKeyed& a,
                                                                              const TKeyed& b) {
    if (second) {
      const int result = TSortUtils::CompareValue(a.Second(second, secondReader),
                                                  b.Second(second, secondReader), 0);
      if (result != 0) return result;
    }
    for (qsizetype i = 0; i < SortKeys.size(); ++i) {
      const int result = TSortUtils::CompareValue(a.Further(SortKeys, i, furtherReaders),
                                                  b.Further(SortKeys, i, furtherReaders), 0);
      if (result != 0) return result;
    }
    const TKeyed::TTie& x = a.ReadId(idColumn);
    const TKeyed::TTie& y = b.ReadId(idColumn);
    // Numbers stand for CompareWith only between values of one class.
    if (x.idNumbered && y.idNumbered && *x.idClass == *y.idClass)
      return x.idNumber < y.idNumber ? -1 : (x.idNumber > y.idNumber ? 1 : 0);
    return TSortUtils::CompareValues(x.id, y.id);
  };
  TSortUtils::TSortSession session;
  std::vector<quint32> order(count);
  bool distinct = false;
  // Equal keys were told apart by the ids alone (memo.ties holds them).
  bool tiedByIds = false;
  // Lines keyed alone sort by their keys first, equal keys keeping their order; each run of
  // equal keys is then ordered by the tie-breaks: the order one comparison of both gives, with
  // the tie-breaks' look-ups among the few lines that need them. With the ids alone, the tied
  // lines' ids are read in the order the lines lie in memory (looked up line by line in the
  // runs' order nearly every one would miss the caches), and when each of them orders plainly
  // (see TIdOrder) the runs sort by their numbers.
  auto sortKeyed = [&](auto& keys, auto compareKey, auto sortAll) {
    sortAll(keys);
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t from = 0; from < count;) {
      size_t to = from + 1;
      while (to < count && compareKey(keys[from], keys[to]) == 0) ++to;
      if (to - from > 1) runs.emplace_back(from, to);
      from = to;
    }
    distinct = runs.empty();
    bool byIds = idsAlone && !runs.empty();
    if (byIds) {
      // Each tied line's place among the keys; the lines are then visited in the order of
      // their addresses again, a few fetched ahead.
      constexpr quint32 kUntied = std::numeric_limits<quint32>::max();
      std::vector<quint32> placeOf(count, kUntied);
      for (const auto& [from, to] : runs)
        for (size_t k = from; k < to; ++k) placeOf[keys[k].index] = quint32(k);
      TIdOrder idOrder;
      for (size_t visit = 0; byIds && visit < visits.size(); ++visit) {
        // The place a visit further on looks up is fetched before the visit fetches by it.
        if (visit + 2 * kAhead < visits.size())
          __builtin_prefetch(&placeOf[visits[visit + 2 * kAhead]]);
        if (visit + kAhead < visits.size()) {
          const size_t ahead = visits[visit + kAhead];
          __builtin_prefetch(&rows[ahead]);
          if (placeOf[ahead] != kUntied) __builtin_prefetch(&keys[placeOf[ahead]], 1);
        }
        const quint32 place = placeOf[visits[visit]];
        if (place == kUntied) continue;
        auto& key = keys[place];
        byIds = idOrder.Read(rows[key.index].PlainId(idColumn), key.id);
      }
    }
    for (const auto& [from, to] : runs) {
      const auto begin = keys.begin() + qsizetype(from), end = keys.begin() + qsizetype(to);
      if (byIds)
        std::sort(begin, end, [this](const auto& a, const auto& b) {
          if (a.id != b.id) return Ascending ? a.id < b.id : a.id > b.id;
          return a.index < b.index;
        });
      else
        std::stable_sort(begin, end, [&](const auto& a, const auto& b) {
          const int result = compareTie(rows[a.index], rows[b.index]);
          return (Ascending ? result : -result) < 0;
        });
    }
    if (byIds) {
      // Kept for the next sort, which reads only these lines' ids to know the order stands; the
      // lines are all told apart unless two of a run have one id.
      tiedByIds = true;
      memo.ties.assign(count, {});
      distinct = true;
      for (const auto& [from, to] : runs)
        for (size_t k = from; k < to; ++k) {
          memo.ties[slots[keys[k].index]] = {keys[k].id, true};
          distinct = distinct && (k == from || keys[k].id != keys[k - 1].id);
        }
    }
    for (size_t i = 0; i < count; ++i) order[i] = keys[i].index;
  };
  if (inOrder) {
    for (size_t i = 0; i < count; ++i) order[i] = quint32(turned ? count - 1 - i : i);
    distinct = true;
    tiedByIds = tiedBefore;
  } else if (allNumbers) {
    // Numbers alone (amounts): 24 bytes a line.
    struct TNumberKey {
      double number;
      quint64 id;
      quint32 index;
    };
    std::vector<TNumberKey> keys(count);
    // A number that orders against none (NaN) leaves the order to a stable sort.
    bool ordered = true;
    for (size_t i = 0; i < count; ++i) {
      keys[i] = {entries[slots[i]].number, 0u, quint32(i)};
      ordered = ordered && !std::isnan(keys[i].number);
    }
    auto compareNumber = [](const TNumberKey& a, const TNumberKey& b) {
      return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    };
    sortKeyed(keys, compareNumber, [&](std::vector<TNumberKey>& all) {
      auto compare = [&](const TNumberKey& a, const TNumberKey& b) {
        const int result = compareNumber(a, b);
        return Ascending ? result : -result;
      };
      // Equal keys in their order: a stable sort (of the numbers' codes where all have one).
      if (ordered) {
        std::vector<TCoded> coded(all.size());
        for (size_t i = 0; i < all.size(); ++i) {
          const quint64 code = CodeOfNumber(all[i].number);
          coded[i] = {Ascending ? code : ~code, i};
        }
        std::vector<TCoded> other;
        SortByCodes(coded, 0, other);
        std::vector<TNumberKey> sorted(all.size());
        for (size_t i = 0; i < all.size(); ++i) sorted[i] = all[quint32(coded[i].rest)];
        all.swap(sorted);
      } else
        std::stable_sort(all.begin(), all.end(), [&](const TNumberKey& a, const TNumberKey& b) {
          return compare(a, b) < 0;
        });
    });
    distinct = distinct && ordered;
  } else if (allTexts) {
    // Texts alone: each line's key (some of its bytes and where it lies) beside its place.
    std::vector<TTextSortKey> keys(count);
    for (size_t i = 0; i < count; ++i) {
      TTextSortKey& key = keys[i];
      const TEntry& entry = entries[slots[i]];
      key.bytes = memo.keys.data() + entry.keyAt;
      key.length = entry.keyLength;
      key.index = quint32(i);
    }
    sortKeyed(
        keys,
        [](const TTextSortKey& a, const TTextSortKey& b) {
          return TTextKeyRef::Compare(TTextKeyRef{0, a.bytes, a.length},
                                      TTextKeyRef{0, b.bytes, b.length});
        },
        [&](std::vector<TTextSortKey>& all) { SortTextKeys(all, Ascending, false); });
  } else {
    for (size_t i = 0; i < count; ++i) order[i] = quint32(i);
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
      const TKeyed& x = rows[a];
      const TKeyed& y = rows[b];
      const bool keyed = x.kind != TKeyed::kOther && x.kind == y.kind;
      int result = 0;
      if (keyed)
        result = compareKeys(a, b);
      else if ((x.kept && !y.present) || (y.kept && !x.present))
        // A kept row's value orders by no sort paths: against none it sorts after.
        result = x.present ? 1 : -1;
      else
        result =
            TSortUtils::CompareValue(x.Value(column, heldReader), y.Value(column, heldReader), 0);
      if (result == 0) result = compareTie(x, y);
      return (Ascending ? result : -result) < 0;
    });
  }
  // Only the order changes: the list keeps owning the same lines. The lines are gathered
  // first, in a loop short enough to wait for many of its far reads at once.
  std::vector<IGridRow*> sorted(count);
  for (size_t i = 0; i < count; ++i) sorted[i] = rows[order[i]].row;
  const bool owns = OwnsObjects();
  SetOwnsObjects(false);
  for (size_t i = 0; i < count; ++i) SetIndex(int(i), sorted[i]);
  SetOwnsObjects(owns);
  // The kept keys stay in their slots; the places name them in the new order.
  for (quint32& place : order) place = slots[place];
  memo.places = std::move(order);
  memo.distinct = distinct && (allNumbers || allTexts);
  memo.byIds = memo.distinct && tiedByIds;
  if (!memo.byIds) memo.ties = {};
  memo.ascending = Ascending;
  memo.lines = std::move(sorted);
  sortMemo = std::move(memo);
}

void TGridRowList::SortIfKeyed(IGridColumn* column) {
  if (!SortKeys.isEmpty()) Sort(column);
}

// --- TGridDataAbs ------------------------------------------------------------------------------

TGridDataAbs::TGridDataAbs()
    : FRows(true), FAllColumns(false), FVisibleColumns(false), FSecondColumns(false) {}

TGridDataAbs::~TGridDataAbs() {
  const QList<TListenerObjectAbstract*> listeners = FListeners.Items();
  for (TListenerObjectAbstract* listener : listeners)
    if (auto* gridListener = dynamic_cast<TGridDataListener*>(listener))
      gridListener->GridDataDestroyed(this);
}

void TGridDataAbs::RegisterListener(TGridDataListener* listener) {
  FListeners.RegisterListener(listener);
}

void TGridDataAbs::UnregisterListener(TGridDataListener* listener) {
  FListeners.UnRegisterListener(listener);
}

void TGridDataAbs::NotifyListeners() {
  for (TListenerObjectAbstract* listener : FListeners.Items())
    if (auto* gridListener = dynamic_cast<TGridDataListener*>(listener))
      gridListener->GridDataChanged(this);
}

void TGridDataAbs::AddGridRow(std::unique_ptr<IGridRow> gridRow) {
  if (gridRow) FRows.Add(gridRow.release());
}

IGridRow* TGridDataAbs::AddRow(TTableRowDstAbs* row) {
  std::unique_ptr<IGridRow> gridRow = NewBoundLine();
  gridRow->SetRow(row);
  return AddBoundLine(std::move(gridRow));
}

IGridRow* TGridDataAbs::AddRow(std::unique_ptr<TTableRowDstAbs> row) {
  std::unique_ptr<IGridRow> gridRow = NewBoundLine();
  gridRow->SetOwnedRow(std::move(row));
  return AddBoundLine(std::move(gridRow));
}

std::unique_ptr<IGridRow> TGridDataAbs::NewBoundLine() {
  if (FDerived) {
    ShowInfo(
        QStringLiteral("Nie można dodawać wierszy do niepierwotnego grida - nie zostaną "
                       "zwolnione oraz nie zostaną porównane między gridami"));
    throw PException(QStringLiteral("Nie można dodawać wierszy do niepierwotnego grida"));
  }
  std::unique_ptr<IGridRow> gridRow = NewGridRow();
  gridRow->SetGridData(this);
  return gridRow;
}

IGridRow* TGridDataAbs::AddBoundLine(std::unique_ptr<IGridRow> gridRow) {
  IGridRow* added = gridRow.get();
  FRows.Add(gridRow.release());
  BindRowValues(added->GetRow(), added);
  return added;
}

IGridRow* TGridDataAbs::AddEmptyRow() {
  std::unique_ptr<IGridRow> gridRow = NewGridRow();
  gridRow->SetGridData(this);
  IGridRow* added = gridRow.get();
  FRows.Add(gridRow.release());
  return added;
}

namespace {

// The values of one field over the rows of a nested table; none without the table.
QList<TDataDstAbs*> NestedValues(TDataDstAbs* tableValue, const QString& fieldName) {
  QList<TDataDstAbs*> values;
  auto* table = dynamic_cast<TTableDstAbs*>(tableValue);
  if (!table) return values;
  for (int r = 0; r < table->GetRowCount(); ++r)
    if (TDataDstAbs* value = table->GetRow(r)->FindValue(fieldName)) values.append(value);
  return values;
}

// The part of a path before its last ".", empty without one.
QString PathOwner(const QString& path) {
  const int dot = path.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : path.left(dot);
}

}  // namespace

// The work columns that derive a value from the row (the kinds BindColumnValue binds), and the
// group columns, each with the owner of its path where it binds a row of a nested table.
struct TGridDataAbs::TResolvedBinding {
  struct TColumn {
    IGridColumn* column;
    QString owner;
  };
  std::vector<TColumn> columns;
  std::vector<IGridColumn*> groups;
};

namespace {

bool DerivesRowValue(const IGridColumn* column) {
  switch (column->ColumnType) {
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
    case 9:
      return true;
    default:
      return false;
  }
}

// The column's value derived from the row, put into the line; `owner` is PathOwner of its name.
void BindColumnValue(IGridColumn* column, const QString& owner, TTableRowDstAbs* row,
                     IGridRow* gridRow, IValueParts& parts) {
  auto put = [&](std::unique_ptr<TDataDstAbs> value) {
    if (value) gridRow->GetColumnValues()->AddNamed(column->Name, value.release());
  };
  switch (column->ColumnType) {
    case 2: {
      const QList<TDataDstAbs*> values =
          NestedValues(row->FindValue(column->ParentFieldName), column->FieldName);
      if (!values.isEmpty()) put(parts.CreateListValue(column->Name, values));
      break;
    }
    case 4:
      if (TDataDstAbs* table = row->FindValueByPath(column->Name))
        parts.FillNestedTableValues(column, table, gridRow);
      break;
    case 9: {
      auto* table =
          dynamic_cast<TTableDstAbs*>(owner.isEmpty() ? nullptr : row->FindValueByPath(owner));
      const QList<TDataDstAbs*> values = NestedValues(table, column->FieldName);
      std::unique_ptr<TDataDstAbs> many =
          values.isEmpty() ? nullptr : parts.CreateManyRowValue(column->Name, values);
      if (!many) break;
      gridRow->GrowLineCount(table->GetRowCount());
      put(std::move(many));
      break;
    }
    case 3: {
      std::unique_ptr<TDataDstAbs> sum;
      for (TDataDstAbs* value :
           NestedValues(row->FindValue(column->ParentFieldName), column->FieldName)) {
        if (!sum) {
          // An empty value of the first one's kind, named after the column.
          sum.reset(value->CloneWithDefinition());
          if (TDataDefinition* definition = sum->GetDefinition()) definition->Name = column->Name;
          sum->SetKey(column->Name);
        }
        sum->AddValue(value, false, false);
      }
      put(std::move(sum));
      break;
    }
    case 7:
    case 8:
      if (TDataDstAbs* value = row->FindValueByPath(column->Name))
        gridRow->AddNamedValue(column->Name, value);
      break;
    default:
      break;
  }
}

}  // namespace

TGridDataAbs::TResolvedBinding TGridDataAbs::ResolveBinding() {
  TResolvedBinding resolved;
  TGridColumnList* columns = GetWorkColumns();
  for (int i = 0; i < columns->GetCount(); ++i) {
    IGridColumn* column = columns->GetColumn(i);
    if (DerivesRowValue(column))
      resolved.columns.push_back(
          {column, column->ColumnType == 9 ? PathOwner(column->Name) : QString()});
  }
  resolved.groups = GroupColumnsToBind();
  return resolved;
}

void TGridDataAbs::BindRowValues(TTableRowDstAbs* row, IGridRow* gridRow) {
  if (!row || !gridRow) return;
  // A line bound alone resolves the columns for itself.
  std::optional<TResolvedBinding> own;
  const TResolvedBinding* resolved = FResolvedBinding.get();
  if (!resolved) resolved = &own.emplace(ResolveBinding());
  IValueParts& parts = Service<IValueParts>();
  for (const TResolvedBinding::TColumn& bound : resolved->columns)
    BindColumnValue(bound.column, bound.owner, row, gridRow, parts);
  for (IGridColumn* column : resolved->groups) column->FillRowValues(row, gridRow);
}

TGridDataAbs::TRowBindingScope::TRowBindingScope(TGridDataAbs& data) : FData(data) {
  if (FData.FResolvedBinding) return;
  FData.FResolvedBinding = std::make_unique<TResolvedBinding>(FData.ResolveBinding());
  FResolves = true;
}

TGridDataAbs::TRowBindingScope::~TRowBindingScope() {
  if (FResolves) FData.FResolvedBinding.reset();
}

void TGridDataAbs::RefreshRow(TTableRowDstAbs* row) {
  if (IGridRow* gridRow = FindGridRow(row)) gridRow->ClearValues();
}

void TGridDataAbs::ReloadRow(TTableRowDstAbs* row) {
  IGridRow* gridRow = FindGridRow(row);
  if (!gridRow) return;
  gridRow->ClearValues();
  // The lists and sums of nested tables are made anew: a table that lost its rows gives none,
  // and an older list would point into rows already freed.
  gridRow->GetColumnValues()->Clear();
  BindRowValues(row, gridRow);
}

void TGridDataAbs::RemoveRow(TTableRowDstAbs* row) {
  const int index = IndexOfRow(row);
  if (index < 0) return;
  DropLineData();
  FRows.Delete(index);
}

void TGridDataAbs::ClearRows() {
  DropLineData();
  FRows.Clear();
}

TLineDerivedDataAbs* TGridDataAbs::FindLineData(const QString& name) const {
  for (const auto& [key, data] : FLineData)
    if (key == name) return data.get();
  return nullptr;
}

TLineDerivedDataAbs* TGridDataAbs::KeepLineData(const QString& name,
                                                std::unique_ptr<TLineDerivedDataAbs> data) {
  for (auto& [key, kept] : FLineData)
    if (key == name) {
      kept = std::move(data);
      return kept.get();
    }
  FLineData.emplace_back(name, std::move(data));
  return FLineData.back().second.get();
}

IGridRow* TGridDataAbs::FindGridRowById(qint64 rowId) const { return FRows.FindById(rowId); }

IGridRow* TGridDataAbs::FindGridRow(TTableRowDstAbs* row) const { return FRows.FindByRow(row); }

int TGridDataAbs::IndexOfGridRow(IGridRow* gridRow) const { return FRows.IndexOf(gridRow); }

int TGridDataAbs::IndexOfRow(TTableRowDstAbs* row) const {
  return row ? FRows.IndexOf(FRows.FindByRow(row)) : -1;
}

TTableRowDstAbs* TGridDataAbs::FindRowById(qint64 rowId) const {
  IGridRow* gridRow = FRows.FindById(rowId);
  return gridRow ? gridRow->GetRow() : nullptr;
}

int TGridDataAbs::CountMarkedRows() const {
  // No line marked anywhere: none here either, without a look at every line.
  if (IGridRow::MarkedLineCount() == 0) return 0;
  int count = 0;
  for (IGridRow* gridRow : FRows)
    if (gridRow->IsSelected()) ++count;
  return count;
}

void TGridDataAbs::ExpandRows(int first, int last) {
  if (first < 0) {
    first = 0;
    last = FRows.Count() - 1;
  }
  const QList<IGridRow*> rows = FRows.Rows();
  IGridRow* sum = AddEmptyRow();
  sum->CreateColumnValues(GetColumnList());
  for (int i = first; i <= last && i < rows.size(); ++i)
    if (!rows.at(i)->IsRowWrapped()) sum->AddRowValues(rows.at(i));
}

TGridColumnList* TGridDataAbs::GetWorkColumns() {
  return FSecondColumns.GetCount() > 0 ? &FSecondColumns : &FAllColumns;
}

bool TGridDataAbs::HasCountableColumn() {
  for (int i = 0; i < FAllColumns.GetCount(); ++i) {
    IGridColumn* column = FAllColumns.GetColumn(i);
    if (column->Definition && column->Definition->IsCountable()) return true;
  }
  return false;
}

bool TGridDataAbs::IsColumnEmpty(IGridColumn* column) {
  for (IGridRow* gridRow : FRows) {
    TDataDstAbs* value = gridRow->GetValueForColumn(column);
    if (value && !value->IsNullOrEmpty()) return false;
  }
  return true;
}

void TGridDataAbs::RemoveEmptyColumns() {
  for (int i = FAllColumns.GetCount() - 1; i >= 0; --i) {
    IGridColumn* column = FAllColumns.GetColumn(i);
    if (column->Name == QLatin1String("id_sys_const_list-report_row_state") ||
        IsColumnEmpty(column))
      FAllColumns.Delete(i);
  }
}

bool TGridDataAbs::HasColumnOfField(TDataDstAbs* value) {
  if (FAllColumns.GetCount() == 0) return true;
  TDataDefinition* definition = value ? value->GetDefinition() : nullptr;
  if (!definition) return false;
  for (int i = 0; i < FAllColumns.GetCount(); ++i)
    if (FirstSegment(FAllColumns.GetColumn(i)->Name) == definition->Name) return true;
  return false;
}

void TGridDataAbs::SetTable(TTableDst* table) {
  FTable = table;
  FRowLookFieldName.clear();
  TRelatedRowList* fields = table ? table->GetFields() : nullptr;
  if (!fields) return;
  for (TFieldDstAbs* field : *fields)
    if (field->GetFieldDefinition()->LookControl) FRowLookFieldName = field->GetName();
}

bool TGridDataAbs::IsReportView() {
  if (FReport) return true;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!FTable || !descriptor || FTable->GetViewId() == 0) return false;
  TSysViewData* view = descriptor->GetSysView(FTable->GetViewId());
  return view && view->IsReport();
}

void TGridDataAbs::SetAutoWidth(bool autoWidth) {
  if (FAutoWidth == autoWidth) return;
  FAutoWidth = autoWidth;
  if (autoWidth) RefitColumns();
}

void TGridDataAbs::SetFitToWidth(bool fitToWidth) {
  if (FFitToWidth == fitToWidth) return;
  FFitToWidth = fitToWidth;
  if (fitToWidth) RefitColumns();
}

void TGridDataAbs::RefitColumns() {
  // The next fit works afresh even at the width fitted last.
  FLastFittedWidth = 0;
  for (TListenerObjectAbstract* listener : FListeners.Items())
    if (auto* gridListener = dynamic_cast<TGridDataListener*>(listener))
      gridListener->ColumnsToRefit(this);
}

TColStatistic* TGridDataAbs::StatisticOf(IGridColumn* column) const {
  if (auto* own = dynamic_cast<TGridColumnAbs*>(column))
    if (own->GetStatistic()) return own->GetStatistic();
  return FStatistics ? FStatistics->GetStatistic(column->Name) : nullptr;
}

void TGridDataAbs::FitColumnWidths(int totalWidth) {
  if (totalWidth < 1 || totalWidth == FLastFittedWidth || !(FAutoWidth || FFitToWidth)) return;
  struct TFit {
    IGridColumn* column;
    TColStatistic* statistic;
    qint64 width;
  };
  QList<TFit> fits;
  for (int i = 0; i < FVisibleColumns.GetCount(); ++i) {
    IGridColumn* column = FVisibleColumns.GetColumn(i);
    if (TColStatistic* statistic = StatisticOf(column)) fits.append({column, statistic, 0});
  }
  if (fits.isEmpty()) return;
  FLastFittedWidth = totalWidth;
  const qint64 margin = GetCellTextMargin() + 15;
  qint64 sumAverage = 0;
  qint64 sumMax = 0;
  qint64 sumWord = 0;
  for (TFit& fit : fits) {
    TColStatistic* s = fit.statistic;
    s->RowCountToStatistic = std::max(s->RowCountToStatistic, 1);
    s->AverageWidth = s->TotAvgWidth / s->RowCountToStatistic;
    sumAverage += s->AverageWidth;
    sumMax += s->MaxWidth;
    sumWord += s->MaxWidthWord;
  }
  const qint64 available = totalWidth - (margin * (fits.size() + 1) + 55);
  if (available < sumMax) {
    if (available < sumWord) {
      for (TFit& fit : fits) fit.width = fit.statistic->MaxWidthWord;
    } else {
      double factor = sumAverage == 0 ? 0 : double(available - sumWord) / double(sumAverage);
      factor = std::max(factor, 0.4);
      for (TFit& fit : fits)
        fit.width = std::min<qint64>(
            fit.statistic->MaxWidth,
            fit.statistic->MaxWidthWord + Rnd(fit.statistic->AverageWidth * factor));
    }
    const qint64 half = available / 2;
    for (TFit& fit : fits) {
      TColStatistic* s = fit.statistic;
      if ((fit.width - s->MaxWidthWord) * 2 < s->AverageWidth && fit.width < half)
        fit.width = std::min<qint64>(half, s->AverageWidth / 2 + s->MaxWidthWord);
      if (fits.size() > 1 && fit.width * 1.5 > s->MaxWidth)
        fit.width = std::max<qint64>(s->MaxWidthWord, std::min<qint64>(half, s->MaxWidth));
    }
  } else {
    const double e = std::min(2.0, double(available) / double(sumMax));
    for (TFit& fit : fits) fit.width = Rnd(fit.statistic->MaxWidth * e);
  }
  const qint64 cap = fits.size() == 1 ? totalWidth - 2 * margin : totalWidth / 2 - 3 * margin;
  for (TFit& fit : fits) {
    qint64 width = std::min(fit.width, cap);
    const qint64 minimum = fit.statistic->MinWidthFromSetting;
    if (width < minimum && minimum <= cap) width = minimum;
    fit.column->SetWidthFactor(static_cast<int>(width + margin));
  }
}

void TGridDataAbs::DistributeColumnWidths(const QList<TColStatistic*>& statistics, qint64 spacing,
                                          qint64 margin, qint64 totalWidth) {
  if (statistics.isEmpty()) return;
  // Four decimals, as the layout's units are carried.
  auto fixed = [](double value) { return std::nearbyint(value * 10000.0) / 10000.0; };
  double used = 2.0 * margin + double(statistics.size() - 1) * spacing;
  double sumMax = 0;
  double sumMin = 0;
  double sumProportion = 0;
  double sumAverage = 0;
  bool automatic = false;
  for (TColStatistic* s : statistics) {
    switch (s->ColumnType) {
      case TColumnType::ctWidthObject:
        s->Width = s->MaxWidthAtAll();
        used += s->Width;
        break;
      case TColumnType::ctPagePercent:
        s->Width = static_cast<qint32>(
            Rnd(fixed((totalWidth - used) * (double(s->percent) / 10000.0) / 100.0)));
        used += s->Width;
        break;
      case TColumnType::ctMM:
        used += s->Width;
        break;
      case TColumnType::ctAuto:
      case TColumnType::ctAvailableWidth:
        sumMax += s->MaxWidth;
        sumMin += s->MinWidthAtAll();
        sumProportion += s->WidthToProportion();
        automatic = true;
        if (s->ColumnType == TColumnType::ctAvailableWidth) {
          s->AverageWidth = std::max(s->AverageWidth, 1);
          sumAverage += s->AverageWidth;
          s->Width = 0;
        }
        break;
    }
  }
  const double freeWidth = totalWidth - used;
  if (automatic) {
    if (sumMin >= freeWidth) {
      for (TColStatistic* s : statistics) {
        if (s->ColumnType != TColumnType::ctAuto && s->ColumnType != TColumnType::ctAvailableWidth)
          continue;
        s->SetWidth(std::max(s->MaxWidthWord, s->MinWidthFromSetting));
        used += s->Width;
        if (s->ColumnType == TColumnType::ctAvailableWidth) sumAverage -= s->AverageWidth;
      }
    } else if (freeWidth < sumMax) {
      const double factor = sumProportion == 0 ? 1.0 : fixed((freeWidth - sumMin) / sumProportion);
      for (TColStatistic* s : statistics) {
        if (s->ColumnType != TColumnType::ctAuto) continue;
        s->Width = static_cast<qint32>(s->MinWidthAtAll() + Rnd(s->WidthToProportion() * factor));
        used += s->Width;
      }
    } else {
      for (TColStatistic* s : statistics) {
        if (s->ColumnType != TColumnType::ctAuto) continue;
        s->Width = std::max(s->MaxWidth, s->MinWidthFromSetting);
        used += s->Width;
      }
    }
  }
  if (totalWidth > used && sumAverage > 0) {
    for (TColStatistic* s : statistics)
      if (s->ColumnType == TColumnType::ctAvailableWidth)
        s->Width +=
            static_cast<qint32>(Rnd(fixed(s->AverageWidth * (totalWidth - used) / sumAverage)));
  }
}

bool TGridDataAbs::TrimColumnsToWidth(QList<TColStatistic*>& statistics, qint64 spacing,
                                      qint64 margin, qint64 totalWidth) {
  DistributeColumnWidths(statistics, spacing, margin, totalWidth);
  qint64 used = 2 * margin;
  int keep = 0;
  for (int i = 0; i < statistics.size(); ++i) {
    used += statistics.at(i)->Width + (i > 0 ? spacing : 0);
    if (used > totalWidth) break;
    keep = i + 1;
  }
  keep = std::max(keep, 1);
  while (statistics.size() > keep) statistics.removeLast();
  DistributeColumnWidths(statistics, spacing, margin, totalWidth);
  return false;
}

// --- TGridRow ----------------------------------------------------------------------------------

std::unique_ptr<TJsonValue> TGridRow::GetIdJson() const {
  TJsonValue* id = GetRow() ? GetRow()->FindChild(QStringLiteral("id")) : nullptr;
  return id ? id->Clone() : nullptr;
}

TDataDstAbs* TGridRow::GetValueForColumn(IGridColumn* column) {
  if (!column) return nullptr;
  const QString& name = column->Name;
  switch (column->ColumnType) {
    case 0:
    case 1:
      if (!FRow) return FindColumnValue(name);
      // A plain field's name is its whole path.
      if (!name.isEmpty() && !name.contains(QLatin1Char('.'))) return FRow->FindValue(name);
      return FRow->FindValueByPath(name);
    case 2:
      if (TDataDstAbs* own = FindColumnValue(name)) return own;
      return FRow ? FRow->FindValueByPath(name) : nullptr;
    case 3:
    case 6:
    case 9:
      return FindColumnValue(name);
    case 7:
    case 8:
      if (TDataDstAbs* named = FindNamedValue(column->Name)) return named;
      return FRow ? FRow->GetValueByPath(column->Name) : nullptr;
    default:
      return nullptr;
  }
}

// --- TGridData ---------------------------------------------------------------------------------

TGridData::TGridData() : FDefinedColumns(true) {}

TGridData::~TGridData() = default;

std::unique_ptr<IGridRow> TGridData::NewGridRow() { return PMake<TGridRow>(); }

IGridColumn* TGridData::AddColumn(std::unique_ptr<IGridColumn> column) {
  IGridColumn* added = FDefinedColumns.Add(std::move(column));
  if (!added) return nullptr;
  FAllColumns.AddBorrowed(added);
  FVisibleColumns.AddBorrowed(added);
  return added;
}

std::vector<IGridColumn*> TGridData::GroupColumnsToBind() {
  // Group columns are shown as their sub-columns: only the defined list holds them. One still
  // shown itself was filled with the other column values already.
  std::vector<IGridColumn*> groups;
  TGridColumnList* shown = GetWorkColumns();
  for (int i = 0; i < FDefinedColumns.GetCount(); ++i) {
    IGridColumn* column = FDefinedColumns.GetColumn(i);
    if (column->ColumnType == 4 && shown->FindByName(column->Name) != column)
      groups.push_back(column);
  }
  return groups;
}

std::unique_ptr<TGridData> TGridData::DeriveFrom(TGridData& source, bool derived) {
  auto copy = std::make_unique<TGridData>();
  copy->FDerived = derived;
  copy->FRows.SetOwnsObjects(!derived);
  copy->SetTable(source.GetTable());
  copy->FRows.SortKeys = source.FRows.SortKeys;
  copy->FDefaultAscending = source.FDefaultAscending;
  copy->FAscending = source.FAscending;
  copy->FRows.Ascending = source.FAscending;
  copy->SetKeyFieldName(source.GetRowLookFieldName());
  copy->FReport = source.FReport;
  copy->FAutoWidth = source.FAutoWidth;
  copy->SetStatistics(source.GetStatistics());
  copy->FColumnCompTable = source.FColumnCompTable;
  return copy;
}

std::unique_ptr<TGridData> TGridData::CreateDerived(TGridData& source) {
  return DeriveFrom(source, true);
}

std::unique_ptr<TGridData> TGridData::CreateCopy(TGridData& source) {
  std::unique_ptr<TGridData> copy = DeriveFrom(source, true);
  for (int i = 0; i < source.FDefinedColumns.GetCount(); ++i)
    copy->FDefinedColumns.Add(source.FDefinedColumns.GetColumn(i)->CloneColumn());
  copy->RebuildDisplayColumns();
  return copy;
}

std::unique_ptr<TGridData> TGridData::CreateFromDisplayColumns(TGridData& source) {
  std::unique_ptr<TGridData> copy = DeriveFrom(source, true);
  for (int i = 0; i < source.FAllColumns.GetCount(); ++i)
    copy->FDefinedColumns.Add(source.FAllColumns.GetColumn(i)->CloneColumn());
  copy->RebuildDisplayColumns();
  return copy;
}

std::unique_ptr<TGridData> TGridData::CreateOwningCopy(TGridData& source) {
  std::unique_ptr<TGridData> copy = DeriveFrom(source, false);
  for (int i = 0; i < source.FAllColumns.GetCount(); ++i)
    copy->AddColumn(source.FAllColumns.GetColumn(i)->CloneColumn());
  copy->RebuildDisplayColumns();
  return copy;
}

// --- columns of a layout ----------------------------------------------------------------------

namespace {

QString QualifyName(const QString& prefix, const QString& name) {
  return prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
}

bool DomainHas(TFieldDstAbs* field, TDomainKind kind) {
  TDomainDstAbs* domain = field->GetDomain();
  return domain && domain->HasKind(kind);
}

// The field list of the option a reference points to; nil when it is unknown.
TRelatedRowList* ReferencedFields(TFieldDstAbs* field) {
  TDataDefinition* definition = field->GetFieldDefinition();
  const qint64 optionId =
      definition->RelatedOptionId != 0 ? definition->RelatedOptionId : definition->LookupOptionId;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  TSysOptionDst* option =
      descriptor && optionId != 0 ? descriptor->GetSysOption(optionId) : nullptr;
  return option ? option->GetFieldList() : nullptr;
}

}  // namespace

void AddGridColumnByPath(TGridColumnList* list, TGridColumnCompData* compData, const QString& name,
                         const QString& path, const QString& prefix, TRelatedRowList* fields,
                         TFieldDstAbs* field) {
  if (!list) return;
  const bool summed = path.contains(QLatin1String("_sum_"));
  QString plain = path;
  plain.remove(QLatin1String("_sum_"));
  const int dot = plain.indexOf(QLatin1Char('.'));
  const QString head = dot < 0 ? plain : plain.left(dot);
  if (!field && fields) field = fields->FindFieldByName(head);
  if (!field) return;
  TDomainDstAbs* domain = field->GetDomain();
  const int subTableKind = summed ? 3 : 0;
  if (dot < 0) {
    if (DomainHas(field, dkTable))
      domain->AddPathColumns(list, field, name, QString(), subTableKind, prefix, compData);
    else
      field->AddGridColumn(list, QString(), QualifyName(prefix, plain), compData,
                           prefix.isEmpty() ? 0 : 7);
    return;
  }
  const QString rest = plain.mid(dot + 1);
  if (DomainHas(field, dkTable))
    domain->AddPathColumns(list, field, name, rest, subTableKind, prefix, compData);
  // The referenced option's fields carry the rest; each step of the path is one reference.
  if (DomainHas(field, dkForeignKey))
    AddGridColumnByPath(list, compData, name, rest, QualifyName(prefix, head),
                        ReferencedFields(field));
  if (DomainHas(field, dkFreeRow)) {
    const int before = list->GetCount();
    domain->PutGridColumn(list, field, QualifyName(prefix, plain), compData, 8, QString());
    if (list->GetCount() > before && (!compData || compData->Caption.isEmpty()))
      list->GetColumn(list->GetCount() - 1)->Caption = name;
  }
}

void TGridData::ShowDefinedFrom(int first) {
  for (int i = first; i < FDefinedColumns.GetCount(); ++i) {
    IGridColumn* column = FDefinedColumns.GetColumn(i);
    TGridColumnList* subColumns = column->GetSubColumns();
    if (!subColumns) {
      FAllColumns.AddBorrowed(column);
      FVisibleColumns.AddBorrowed(column);
      continue;
    }
    for (int j = 0; j < subColumns->GetCount(); ++j) {
      FAllColumns.AddBorrowed(subColumns->GetColumn(j));
      FVisibleColumns.AddBorrowed(subColumns->GetColumn(j));
    }
  }
}

void TGridData::AddColumnFromCompData(TGridColumnCompData* compData) {
  if (!compData || !EvaluateConditionValue(compData->FindChild(QStringLiteral("visible")))) return;
  const QString name = compData->Field;
  const int before = FDefinedColumns.GetCount();
  TTableDst* table = GetTable();
  TFieldDstAbs* field = table ? table->FindField(name, compData->IdSysField) : nullptr;
  if (!field) {
    AddGridColumnByPath(&FDefinedColumns, compData, name, name, QString(),
                        table ? table->GetFields() : nullptr);
  } else if (field->HasAccess()) {
    field->AddGridColumn(&FDefinedColumns, QString(), name, compData, 0);
    if (auto* column = dynamic_cast<TGridColumnAbs*>(FDefinedColumns.FindByName(name)))
      column->SetCompData(compData);
  }
  ShowDefinedFrom(before);
  if (compData->LookControl) SetKeyFieldName(name);
}

void TGridData::AddPivotColumn(const QString& name) {
  if (name.startsWith(QLatin1String("_pvt"))) return;
  QString fieldName = name;
  fieldName.remove(QLatin1String("_list_"));
  TGridColumnCompData* compData = nullptr;
  for (int i = 0; FColumnCompTable && i < FColumnCompTable->GetRowCount() && !compData; ++i) {
    auto* row = dynamic_cast<TGridColumnCompData*>(FColumnCompTable->GetRow(i));
    if (row && row->Field == fieldName) compData = row;
  }
  if (!compData) {
    FMadeCompRows.push_back(PMake<TGridColumnCompData>());
    compData = FMadeCompRows.back().get();
    compData->Field = fieldName;
  }
  AddColumnFromCompData(compData);
}

void TGridData::AddFieldColumns(TSysViewData* view) {
  TTableDst* table = GetTable();
  TRelatedRowList* fields = table ? table->GetFields() : nullptr;
  if (!fields) return;
  TJsonValue* listed = view ? view->GetColumns() : nullptr;
  const bool limited = listed && listed->Count() > 0;
  auto isListed = [listed](const QString& name) {
    for (int i = 0; i < listed->Count(); ++i)
      if (listed->GetItem(i)->GetChildString(QStringLiteral("name")) == name) return true;
    return false;
  };
  const int before = FDefinedColumns.GetCount();
  for (TFieldDstAbs* field : *fields) {
    auto* dynamicField = dynamic_cast<TFieldDst*>(field);
    if (!dynamicField || !dynamicField->IsDynamic()) continue;
    if (limited && !isListed(field->GetName())) continue;
    field->AddGridColumn(&FDefinedColumns, QString(), field->GetName(), nullptr, 0);
    FHasFieldColumns = true;
  }
  ShowDefinedFrom(before);
}

void TGridData::AddOrderColumns() {
  if (!IsReportView()) return;
  const QString state = QStringLiteral("id_sys_const_list-report_row_state");
  AddPivotColumn(QStringLiteral("order_no"));
  AddPivotColumn(state);
  SetKeyFieldName(state);
}

std::unique_ptr<TGridData> CreateSummaryGridData(TGridData& source) {
  auto summary = std::make_unique<TGridData>();
  TGridColumnList* columns = source.GetColumnList();
  for (int i = 0; i < columns->GetCount(); ++i) {
    IGridColumn* column = columns->GetColumn(i);
    if (!column->Definition || !column->Definition->IsCountable()) continue;
    std::unique_ptr<IGridColumn> sum = column->Definition->CreateGridColumn();
    if (!sum) continue;
    sum->ColumnType = 6;
    sum->Name = column->Name;
    summary->AddColumn(std::move(sum));
  }
  return summary;
}

void TGridData::RebuildDisplayColumns() {
  // Columns put straight into the display list belong to someone else: they stay as they are.
  if (FDefinedColumns.GetCount() == 0) return;
  FAllColumns.Clear();
  FVisibleColumns.Clear();
  auto show = [this](IGridColumn* column) {
    FAllColumns.AddBorrowed(column);
    FVisibleColumns.AddBorrowed(column);
  };
  for (int i = 0; i < FDefinedColumns.GetCount(); ++i) {
    IGridColumn* column = FDefinedColumns.GetColumn(i);
    if (TGridColumnList* subColumns = column->GetSubColumns()) {
      for (int j = 0; j < subColumns->GetCount(); ++j) show(subColumns->GetColumn(j));
    } else {
      show(column);
    }
  }
  // A sort column that is no longer shown sorts nothing.
  if (FAllColumns.IndexOfName(FSortColumn ? FSortColumn->Name : QString()) < 0)
    FSortColumn = nullptr;
  if (FAllColumns.IndexOfName(FPreviousSortColumn ? FPreviousSortColumn->Name : QString()) < 0)
    FPreviousSortColumn = nullptr;
}

int TGridData::GetColumnsWidth() {
  int width = 0;
  for (int i = 0; i < FAllColumns.GetCount(); ++i)
    if (auto* column = dynamic_cast<TGridColumnAbs*>(FAllColumns.GetColumn(i)))
      width += column->GetWidth();
  return width;
}

void TGridData::ChooseSortColumn() {
  if (IsReportView()) {
    FSortColumn = FAllColumns.FindByName(QStringLiteral("order_no"));
    FAscending = true;
  } else {
    FSortColumn =
        FRows.SortKeys.isEmpty() ? nullptr : FAllColumns.FindByName(FRows.SortKeys.first());
    FAscending = FDefaultAscending;
  }
  FRows.Ascending = FAscending;
}

void TGridData::SortRows() {
  ChooseSortColumn();
  FRows.SortIfKeyed(FSortColumn);
}

void TGridData::SortByCurrentColumn() {
  FRows.Ascending = FAscending;
  FRows.Sort(FSortColumn);
}

void TGridData::ToggleSort(IGridColumn* column) {
  if (!column) return;
  if (column != FSortColumn) {
    FPreviousSortColumn = FSortColumn;
    FSortColumn = column;
    FAscending = true;
  } else if (!FPreviousSortColumn || FPreviousSortColumn == column) {
    FAscending = !FAscending;
  } else if (FAscending) {
    FAscending = false;
  } else {
    FAscending = true;
    FSortColumn = FPreviousSortColumn;
    FPreviousSortColumn = column;
  }
  SortAndNotify();
}

void TGridData::SetSortColumn(IGridColumn* column) {
  FPreviousSortColumn = FSortColumn;
  FSortColumn = column;
  SortAndNotify();
}

void TGridData::SortByColumn(IGridColumn* column) {
  if (!column) return;
  if (column == FSortColumn) {
    FAscending = !FAscending;
  } else {
    FPreviousSortColumn = FSortColumn;
    FSortColumn = column;
    FAscending = true;
  }
  // The column sorted before orders the lines the new one finds equal.
  FRows.Ascending = FAscending;
  FRows.Sort(FSortColumn, FPreviousSortColumn);
  NotifyListeners();
}

void TGridData::RestoreSortState(IGridColumn* sortColumn, IGridColumn* previousColumn,
                                 bool ascending) {
  FSortColumn = sortColumn;
  FPreviousSortColumn = previousColumn;
  FAscending = ascending;
  FRows.Ascending = ascending;
}

void TGridData::SortAndNotify() {
  SortByCurrentColumn();
  NotifyListeners();
}

void TGridData::MeasureColumns(IValueCanvas* canvas, int lineHeight) {
  FLineHeight = lineHeight;
  SetCanvas(canvas);
  ComputeColumnStatistics();
}

struct TGridData::TMeasuredSums {
  QList<IGridRow*> rows;
  // Per line, where its kept text starts (nullptr for a line made before the measure).
  std::vector<const char*> texts;
  // The program's count of kept texts read, dropped or freed when the measure began, and of made
  // values changed when it ended (its stand-ins change them meanwhile); whether no kept text
  // changed while it measured. While all of that stands, every line keeps the text it was
  // measured with (or none, as then): a line is neither given another row nor a text over its
  // made members but the count of made values moves.
  quint64 keptChanges = 0, madeChanges = 0;
  bool textsStand = false;
  // The made lines' values as they were added.
  struct TMadeValue {
    qsizetype line;
    IGridColumn* column;
    TDataDstAbs* value;
    TDataDstAbs::TSummandState state;
  };
  std::vector<TMadeValue> made;
  std::vector<std::pair<IGridColumn*, std::unique_ptr<TDataDstAbs>>> sums;
};

namespace {

// Where a plain line's kept text starts (its first member's key); nullptr for a line of another
// kind, a made row or one that keeps no member.
const char* KeptTextStart(IGridRow* line) {
  TTableRowDstAbs* row = line && typeid(*line) == typeid(TGridRow) ? line->GetRow() : nullptr;
  if (!row || !row->HasDeferredMembers()) return nullptr;
  TJsonParser::TKeptMembers members(row);
  TJsonParser::TKeptMember member;
  return members.Next(member) ? member.key.data() : nullptr;
}

}  // namespace

TDataDstAbs* TGridData::MeasuredSumOf(IGridColumn* column) {
  const std::vector<TDataDstAbs*> sums = MeasuredSumsOf({column});
  return sums.empty() ? nullptr : sums.front();
}

std::vector<TDataDstAbs*> TGridData::MeasuredSumsOf(const std::vector<IGridColumn*>& columns) {
  if (!FMeasuredSums || columns.empty()) return {};
  TMeasuredSums& measured = *FMeasuredSums;
  std::vector<TDataDstAbs*> found;
  found.reserve(columns.size());
  for (IGridColumn* column : columns) {
    const auto sum =
        std::find_if(measured.sums.begin(), measured.sums.end(),
                     [column](const auto& entry) { return column && entry.first == column; });
    if (sum == measured.sums.end()) return {};
    found.push_back(sum->second.get());
  }
  // The lines are checked once for all the columns: what makes them differ serves none. They
  // are read in place, as a copy of their list would take pages of its own.
  if (FRows.Count() != measured.rows.size()) return {};
  const bool textsStand = measured.textsStand && KeptMembersChanges() == measured.keptChanges &&
                          MadeValuesChanges() == measured.madeChanges;
  qsizetype r = -1;
  // Ahead through the list's own places, without a checked look-up each.
  const QList<TPObject*>::const_iterator places = static_cast<const TPObjectList&>(FRows).begin();
  const auto lineAt = [places](qsizetype i) { return static_cast<IGridRow*>(places[i]); };
  for (IGridRow* line : FRows) {
    ++r;
    FetchLinesAhead(lineAt, FRows.Count(), r);
    if (line != measured.rows.at(r) || line->GetColumns() != GetColumnList() ||
        (!textsStand && KeptTextStart(line) != measured.texts[size_t(r)]))
      return {};
    // A line may have been made a summary line since, which is never counted, or been given a
    // member beside its kept text (other than its id value), which would take a kept one's place.
    TTableRowDstAbs* row = line->GetRow();
    if (row->HasRowInfo() && row->GetRowInfo()->IsSummary()) return {};
    if (!measured.texts[size_t(r)]) continue;
    const TJsonObject* listed = TJsonParser::ListedMembers(row);
    const int count = listed ? listed->Count() : 0;
    if (count > 1 || (count == 1 && listed->GetItem(0) != row->FindIdValue())) return {};
  }
  // A made line's values are the ones added, each still adding the same.
  TDataDstAbs::TSummandState state;
  for (const TMeasuredSums::TMadeValue& made : measured.made) {
    TDataDstAbs* value = FRows.Items(int(made.line))->GetValueForColumn(made.column);
    if (value != made.value || !value->GetSummandState(state) || !(state == made.state)) return {};
  }
  return found;
}

void TGridData::ComputeColumnStatistics() {
  FMeasuredSums.reset();
  IValueCanvas* canvas = GetCanvas();
  if (FAutoWidth || FRows.IsEmpty() || !canvas) return;
  // Every amount shown is formatted: the locale's signs are read once for all of them.
  const TNumberSignsScope numberSigns;
  const QList<IGridRow*> rows = FRows.Rows();
  std::vector<TGridColumnAbs*> columns;
  for (int i = 0; i < FAllColumns.GetCount(); ++i)
    if (auto* column = dynamic_cast<TGridColumnAbs*>(FAllColumns.GetColumn(i)))
      columns.push_back(column);
  // All columns over the rows at once, row by row. A column listed twice sees its first
  // statistic when measured again: then one after the other.
  std::vector<TColumnMeasure> measures;
  if (std::set<TGridColumnAbs*>(columns.begin(), columns.end()).size() == columns.size()) {
    measures.reserve(columns.size());
    qsizetype count = 0;
    for (TGridColumnAbs* column : columns) {
      measures.emplace_back(column, canvas, TDataTextType::dttDisplay, rows.size(), QString());
      count = std::max(count, measures.back().Count());
    }
    // Rows still kept as text are measured without making their values; texts shown as they
    // are kept, without a value at all.
    TColumnValueReader reader(std::vector<IGridColumn*>(columns.begin(), columns.end()));
    reader.ReadShownValues();
    for (size_t c = 0; c < columns.size(); ++c)
      if (measures[c].MeasuresShownText()) reader.WantShownText(c);
    QString text;
    // The sums, when every line is summed from its kept text, serve the summary line.
    auto sums = std::make_unique<TMeasuredSums>();
    sums->keptChanges = KeptMembersChanges();
    const bool summing = std::any_of(measures.begin(), measures.end(),
                                     [](const TColumnMeasure& m) { return m.Sums(); });
    bool keptSums = summing && count == rows.size();
    std::vector<size_t> summed;
    for (size_t c = 0; c < columns.size(); ++c)
      if (measures[c].Sums()) summed.push_back(c);
    if (keptSums) sums->texts.reserve(size_t(count));
    for (qsizetype r = 0; r < count; ++r) {
      FetchLinesAhead([&rows](qsizetype i) { return rows.at(i); }, count, r);
      reader.Take(rows.at(r));
      if (keptSums) {
        TTableRowDstAbs* row = rows.at(r)->GetRow();
        const char* start = reader.KeptTextStart();
        // A line made already counts while its summed values can tell that they add the same.
        const bool made = !start && !reader.TookKeptText();
        keptSums = (start || made) && row && !(row->HasRowInfo() && row->GetRowInfo()->IsSummary());
        // A line without the member would be asked for it by its name.
        for (const size_t c : summed) {
          if (!keptSums) break;
          // A member kept unread is there, and is summed by its token or its value.
          QByteArrayView token;
          if (!made && reader.UnreadTokenOf(c, token)) continue;
          TDataDstAbs* value = reader.ValueOf(c);
          keptSums = value != nullptr;
          if (keptSums && made) {
            TMeasuredSums::TMadeValue added{r, columns[c], value, {}};
            keptSums = value->GetSummandState(added.state);
            sums->made.push_back(std::move(added));
          }
        }
        sums->texts.push_back(start);
      }
      for (size_t c = 0; c < columns.size(); ++c)
        if (r < measures[c].Count()) MeasureTaken(measures[c], reader, c, text);
      if ((r + 1) % TColumnMeasure::kAddedAtOnce == 0) {
        for (TColumnMeasure& measure : measures) measure.AddBeforeRecycle();
        reader.Recycle();
      }
    }
    // The reader's stand-ins go with it.
    for (TColumnMeasure& measure : measures) measure.AddMeasured();
    if (keptSums) {
      sums->rows = rows;
      FMeasuredSums = std::move(sums);
    }
  }
  for (size_t c = 0; c < columns.size(); ++c) {
    TGridColumnAbs* column = columns[c];
    std::unique_ptr<TColStatistic> statistic =
        measures.empty()
            ? column->ComputeStatistic(canvas, TDataTextType::dttDisplay, rows, QString())
            : measures[c].Finish();
    if (FMeasuredSums)
      if (std::unique_ptr<TDataDstAbs> sum = measures[c].TakeSum())
        FMeasuredSums->sums.emplace_back(column, std::move(sum));
    if (TStatisticColumnList* statistics = GetStatistics())
      statistics->SetStatistic(column->Name, std::move(statistic));
    else
      column->SetStatistic(std::move(statistic));
  }
  if (FRows.Count() < 6)
    SetFitToWidth(true);
  else
    SetAutoWidth(true);
  if (FMeasuredSums) {
    FMeasuredSums->textsStand = KeptMembersChanges() == FMeasuredSums->keptChanges;
    FMeasuredSums->madeChanges = MadeValuesChanges();
  }
}

TGridDataHandle TGridData::FilterByFieldValue(const QString& fieldName, const QString& text) {
  if (fieldName.isEmpty()) return TGridDataHandle(this);
  auto copy = std::make_unique<TGridData>();
  copy->FDerived = true;
  copy->FRows.SetOwnsObjects(false);
  copy->SetTable(GetTable());
  copy->FReport = FReport;
  copy->FAutoWidth = FAutoWidth;
  copy->SetStatistics(GetStatistics());
  for (int i = 0; i < FAllColumns.GetCount(); ++i)
    copy->AddColumn(FAllColumns.GetColumn(i)->CloneColumn());
  for (IGridRow* gridRow : FRows) {
    // A line without the field has an empty text; so has a value empty in the JSON sense
    // ("0", false).
    TDataDstAbs* value = gridRow->FindValueByName(fieldName);
    const bool matches =
        text.isEmpty() ? !value || value->IsNullOrEmpty() : value && value->GetString() == text;
    if (matches) copy->FRows.Add(gridRow);
  }
  return TGridDataHandle(std::move(copy));
}

// --- ITableGridData ----------------------------------------------------------------------------

std::unique_ptr<TGridDataAbs> ITableGridData::CreateGridData(TTableDst*) {
  throw PException(QStringLiteral("Brak filtra systemowego: nie można zbudować danych siatki."));
}

// --- grids of tables ---------------------------------------------------------------------------

std::unique_ptr<TGridDataAbs> TTableDst::FilterToGridData(const QString& fieldName,
                                                          const QString& text) {
  if (fieldName.isEmpty()) return nullptr;
  std::unique_ptr<TGridDataAbs> all = Service<ITableGridData>().CreateGridData(this);
  if (!all) return nullptr;
  std::unique_ptr<TGridDataAbs> result = all->FilterByFieldValue(fieldName, text).TakeNew();
  if (result) result->KeepSource(std::move(all));
  return result;
}

TSysOptionDstAbs::TSysOptionDstAbs() = default;

TSysOptionDstAbs::~TSysOptionDstAbs() {
  // The grids refer to the script table's rows.
  FActiveScripts.reset();
  FAllScripts.reset();
  FScriptTable.reset();
}

std::unique_ptr<TGridDataAbs> TSysOptionDstAbs::GetOptionScripts(int scriptType) {
  if (!FScriptsLoaded) {
    TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
    if (!descriptor) return nullptr;
    TTableRef table = descriptor->GetTable(TSysOptionDstTable::GetSysOptionScriptTableId());
    if (!table) return nullptr;
    std::unique_ptr<TGridDataAbs> all = Service<ITableGridData>().CreateGridData(table.get());
    if (!all) return nullptr;
    const QString ownerField =
        IsComplexDomain() ? QStringLiteral("id_sys_table_domain") : QStringLiteral("id_sys_option");
    std::unique_ptr<TGridDataAbs> ofOption =
        all->FilterByFieldValue(ownerField, QString::number(GetRowId())).TakeNew();
    FActiveScripts = ofOption->FilterByFieldValue(QStringLiteral("inactive"), QString()).TakeNew();
    FAllScripts = std::move(all);
    FScriptTable = table.TakeFetched();
    FScriptsLoaded = true;
  }
  if (!FActiveScripts) return nullptr;
  // An unknown type asks for an empty type text.
  return FActiveScripts
      ->FilterByFieldValue(QStringLiteral("id_sys_const_item-option_script_type"),
                           ScriptTypeToId(scriptType))
      .TakeNew();
}

void TSysOptionDstAbs::SetScriptsLoaded(bool loaded) {
  FScriptsLoaded = loaded;
  if (loaded) return;
  FActiveScripts.reset();
  FAllScripts.reset();
  FScriptTable.reset();
}
