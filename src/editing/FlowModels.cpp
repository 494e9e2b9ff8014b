#include "editing/FlowModels.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/RowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/EditBuffer.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Log.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"

namespace {

std::unique_ptr<TDataDefinitionList> NonOwningList() {
  auto list = PMake<TDataDefinitionList>();
  list->SetOwnsObjects(false);
  return list;
}

bool SameDomainClass(TDomainDstAbs* a, TDomainDstAbs* b) {
  return a && b && typeid(*a) == typeid(*b);
}

TDomainDstAbs* DomainOf(const TJsonFlowCol& column) {
  const QString id = column.DomainId();
  if (id.isEmpty()) return nullptr;
  return Service<IDomainRegistries>().FieldDomain(id);
}

// A new value of the domain for the definition, its key the definition's name.
TDataDstAbs* NewValue(TDomainDstAbs* domain, TDataDefinition* definition) {
  if (!domain) domain = definition->Domain;
  if (!domain) return nullptr;
  TDataDstAbs* value = domain->CreateData(definition);
  if (!value) return nullptr;
  value->SetDefinition(definition);
  value->SetKey(definition->Name);
  return value;
}

// The "row_num" and "row_value" members of an object item of "row_values", as FindChild finds
// them (the parser lower-cases keys), read in one pass over its few members.
struct TElementMembers {
  TJsonValue* rowNum = nullptr;
  TJsonValue* rowValue = nullptr;
};
TElementMembers MembersOf(TJsonValue* item) {
  TElementMembers found;
  const TJsonObject* members = item->FindObject();
  for (int i = 0; members && i < members->Count(); ++i) {
    TJsonValue* member = members->GetItem(i);
    const QString& key = member->GetKey();
    if (!found.rowNum && key == QLatin1String("row_num"))
      found.rowNum = member;
    else if (!found.rowValue && key == QLatin1String("row_value"))
      found.rowValue = member;
  }
  return found;
}

// An object item of "row_values": its "row_num" read as an integer and its "row_value" as a
// text (as GetInteger and GetString read them; 0 and empty when absent).
struct TKeptElement {
  qint64 key = 0;
  QString text;
};

// Whether a key as written is the lower-case one the parse makes of it: only ASCII letters
// lower-case into these.
bool KeyIs(QByteArrayView written, QLatin1StringView lower) {
  if (written.size() != lower.size()) return false;
  for (qsizetype i = 0; i < written.size(); ++i) {
    char c = written[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// A kept member's value in a node of its own, read as the parse reads it.
std::unique_ptr<TJsonValue> KeptValue(QByteArrayView token) {
  auto node = PMake<TJsonValue>();
  TJsonParser::ReadKeptValue(token, node.get());
  return node;
}

// A kept value as GetInteger reads its node: plain decimal digits at once.
qint64 KeptInteger(QByteArrayView token) {
  const qsizetype digits = token.size() - (token.startsWith('-') ? 1 : 0);
  if (digits > 0 && digits <= 18 && (digits == 1 || token[token.size() - digits] != '0')) {
    qint64 value = 0;
    bool plain = true;
    for (qsizetype i = token.size() - digits; plain && i < token.size(); ++i) {
      plain = token[i] >= '0' && token[i] <= '9';
      value = value * 10 + (token[i] - '0');
    }
    if (plain) return token.startsWith('-') ? -value : value;
  }
  return KeptValue(token)->GetInteger();
}

// A kept value as GetString reads its node.
QString KeptText(QByteArrayView token) {
  if (token.isEmpty()) return QString();
  if (TJsonParser::IsNestedValue(token)) return KeptValue(token)->GetString();
  QString text;
  TJsonParser::ReadKeptText(token, text);
  return text;
}

// The texts of a column's kept values: values repeat (lengths, symbols, points), and one text
// stands for all that are written alike. A short token takes the slot its bytes hash to.
class TKeptTexts {
public:
  QString Of(QByteArrayView token) {
    if (token.isEmpty() || token.size() > kShort) return KeptText(token);
    const qsizetype size = token.size();
    quint32 hash = 2166136261u;
    for (const char c : token) hash = (hash ^ quint8(c)) * 16777619u;
    TSlot& slot = FSlots[hash % kSlots];
    if (!slot.used || slot.token.size() != size ||
        std::memcmp(slot.token.data(), token.data(), size_t(size)) != 0) {
      slot.used = true;
      slot.token = token;
      slot.text = KeptText(token);
    }
    return slot.text;
  }

private:
  static constexpr qsizetype kShort = 24;
  static constexpr quint32 kSlots = 64;
  struct TSlot {
    bool used = false;
    QByteArrayView token;
    QString text;
  };
  TSlot FSlots[kSlots];
};

// Steps over the tokens of kept text, which the parse checked and keeps compact.
class TKeptTokens {
public:
  explicit TKeptTokens(QByteArrayView text) : s(text.data()), n(text.size()) {}
  // Just after the text whose opening quote is at `at` (its closing quote is the first after an
  // even run of backslashes), or -1.
  qsizetype PastText(qsizetype at) const {
    for (++at;;) {
      const auto* quote = static_cast<const char*>(std::memchr(s + at, '"', size_t(n - at)));
      if (!quote) return -1;
      const char* run = quote;
      while (run[-1] == '\\') --run;
      at = quote - s + 1;
      if ((quote - run) % 2 == 0) return at;
    }
  }
  // Just after the token at `at`, or -1.
  qsizetype PastToken(qsizetype at) const {
    if (at >= n) return -1;
    if (s[at] == '"') return PastText(at);
    if (s[at] == '[' || s[at] == '{') {
      int open = 0;
      while (at < n) {
        const char c = s[at];
        if (c == '"') {
          at = PastText(at);
          if (at < 0) return -1;
          continue;
        }
        if (c == '[' || c == '{') ++open;
        if ((c == ']' || c == '}') && --open == 0) return at + 1;
        ++at;
      }
      return -1;
    }
    while (at < n && s[at] != ',' && s[at] != ']' && s[at] != '}') ++at;
    return at;
  }
  // Just after the item at `at` when it is the usual one, {"row_num":N,"row_value":V} with N
  // plain digits and V a text or a literal, with `num` and `value` their tokens; else -1.
  qsizetype PastUsualItem(qsizetype at, QByteArrayView& num, QByteArrayView& value) const {
    static constexpr char kNum[] = "{\"row_num\":";
    static constexpr char kValue[] = ",\"row_value\":";
    constexpr qsizetype numLength = sizeof(kNum) - 1, valueLength = sizeof(kValue) - 1;
    if (n - at < numLength || std::memcmp(s + at, kNum, numLength) != 0) return -1;
    qsizetype i = at + numLength;
    const qsizetype numStart = i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == numStart || n - i < valueLength || std::memcmp(s + i, kValue, valueLength) != 0)
      return -1;
    num = View(numStart, i);
    i += valueLength;
    const qsizetype valueStart = i;
    if (At(i, '"')) {
      i = PastText(i);
      if (i < 0) return -1;
    } else if (At(i, '[') || At(i, '{')) {
      return -1;
    } else {
      while (i < n && s[i] != ',' && s[i] != ']' && s[i] != '}') ++i;
    }
    if (!At(i, '}')) return -1;
    value = View(valueStart, i);
    return i + 1;
  }
  bool At(qsizetype at, char c) const { return at < n && s[at] == c; }
  bool Blank(qsizetype at) const {
    return at < n && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r');
  }
  QByteArrayView View(qsizetype from, qsizetype to) const { return {s + from, to - from}; }

private:
  const char* s;
  qsizetype n;
};

// At most as many items as the kept array's text holds (it opens no more objects than that).
qint64 ItemsAtMost(QByteArrayView array) { return std::count(array.begin(), array.end(), '{'); }

// The object items of a kept "row_values" array in order, their members found as FindChild
// finds them (the first of a key). False where the text is no array or is not as expected, or
// holds an empty object, whose kind its read decides: such text is read.
bool KeptElements(QByteArrayView array, std::vector<TKeptElement>& out) {
  TKeptTexts texts;
  const TKeptTokens tokens(array);
  QByteArrayView num, value;
  if (!tokens.At(0, '[')) return false;
  qsizetype at = 1;
  while (!tokens.At(at, ']')) {
    if (tokens.Blank(at)) return false;
    if (!tokens.At(at, '{')) {
      // Any other item names no line.
      at = tokens.PastToken(at);
      if (at < 0) return false;
    } else if (const qsizetype end = tokens.PastUsualItem(at, num, value); end > 0) {
      out.push_back({KeptInteger(num), texts.Of(value)});
      at = end;
    } else {
      ++at;
      bool hasNum = false, hasValue = false;
      for (;;) {
        if (!tokens.At(at, '"')) return false;
        const qsizetype close = tokens.PastText(at);
        if (close < 0 || !tokens.At(close, ':')) return false;
        const QByteArrayView key = tokens.View(at + 1, close - 1);
        const qsizetype end = tokens.PastToken(close + 1);
        if (end < 0) return false;
        if (!hasNum && KeyIs(key, QLatin1StringView("row_num"))) {
          hasNum = true;
          num = tokens.View(close + 1, end);
        } else if (!hasValue && KeyIs(key, QLatin1StringView("row_value"))) {
          hasValue = true;
          value = tokens.View(close + 1, end);
        }
        at = end + 1;
        if (tokens.At(end, '}')) break;
        if (!tokens.At(end, ',')) return false;
      }
      out.push_back({hasNum ? KeptInteger(num) : 0, hasValue ? texts.Of(value) : QString()});
    }
    if (tokens.At(at, ',')) ++at;
    if (at >= array.size()) return false;
  }
  return true;
}

// The members of an item of "rows" the day reads, found in its kept text as FindChild finds them.
struct TKeptRowsItem {
  bool hasType = false, hasName = false, hasValues = false;
  QByteArrayView type, name, values;
};

bool KeptEntryOf(const TJsonValue* item, TKeptRowsItem& kept) {
  if (!item || !item->HasDeferredMembers()) return false;
  TJsonParser::TKeptMembers members(item);
  TJsonParser::TKeptMember member;
  while (members.Next(member)) {
    if (!kept.hasType && KeyIs(member.key, QLatin1StringView("row_data_type"))) {
      kept.hasType = true;
      kept.type = member.value;
    } else if (!kept.hasName && KeyIs(member.key, QLatin1StringView("col_name"))) {
      kept.hasName = true;
      kept.name = member.value;
    } else if (!kept.hasValues && KeyIs(member.key, QLatin1StringView("row_values"))) {
      kept.hasValues = true;
      kept.values = member.value;
    }
  }
  return true;
}

}  // namespace

// Values of the answer read but not yet made, line by line.
struct TFlowModelAbs::TWaitingLines {
  struct TColumn {
    TDomainDstAbs* domain = nullptr;
    TDataDefinition* definition = nullptr;
    int place = -1;
  };
  struct TEntry {
    int column = 0;
    // As the answer's value reads (GetString); empty when it gave none.
    QString text;
    // Made before its line for a sum; joins the line with the others.
    std::unique_ptr<TDataDstAbs> made;
  };
  std::vector<TColumn> columns;
  // By line, each line's in the order read.
  std::vector<TEntry> entries;
  // The line's first entry; one more than the lines.
  std::vector<int> starts;
  std::vector<char> waits;
  int waitingLines = 0;
  // The places the columns' places are of.
  const TNamePlaces* places = nullptr;

  static std::unique_ptr<TDataDstAbs> Make(const TColumn& column, const QString& text) {
    std::unique_ptr<TDataDstAbs> value(NewValue(column.domain, column.definition));
    if (value) value->SetText(text);
    return value;
  }
  // Made for a sum: its key is set when it joins its line (most such lines are never shown).
  static std::unique_ptr<TDataDstAbs> MakeUnkeyed(const TColumn& column, const QString& text) {
    TDomainDstAbs* domain = column.domain ? column.domain : column.definition->Domain;
    std::unique_ptr<TDataDstAbs> value(domain ? domain->CreateData(column.definition) : nullptr);
    if (!value) return nullptr;
    value->SetDefinition(column.definition);
    value->SetText(text);
    return value;
  }
  // The line's entries made (those made already taken) and joining the buffer in order.
  void Join(int line, TDataEditManager* buffer) {
    const bool placed = buffer->GetValues()->GetPlaces() == places;
    for (int i = starts[size_t(line)]; i < starts[size_t(line) + 1]; ++i) {
      TEntry& entry = entries[size_t(i)];
      const TColumn& column = columns[size_t(entry.column)];
      std::unique_ptr<TDataDstAbs> value;
      if (entry.made) {
        value = std::move(entry.made);
        value->SetKey(column.definition->Name);
      } else {
        value = Make(column, entry.text);
      }
      if (!value) continue;
      if (placed && column.place >= 0)
        buffer->AttachValueAt(column.place, value.release());
      else
        buffer->AttachValue(value.release());
    }
  }
};

// ===== TFlowModelAbs ============================================================================

TFlowModelAbs::TFlowModelAbs()
    : FHeading(PMake<TDataDefinitionList>()),
      FData(PMake<TDataDefinitionList>()),
      FHidden(PMake<TDataDefinitionList>()),
      FAll(NonOwningList()) {}

TFlowModelAbs::~TFlowModelAbs() = default;

TDataDefinitionList* TFlowModelAbs::GetAllDefinitions() {
  if (FAll->Count() != FHeading->Count() + FData->Count() + FHidden->Count()) {
    FAll->Clear();
    for (TDataDefinitionList* list : {FHeading.get(), FData.get(), FHidden.get()})
      for (TDataDefinition* definition : *list) FAll->Add(definition);
  }
  return FAll.get();
}

QList<TDataDefinition*> TFlowModelAbs::GetExtensionDefinitions(int dataColumn) {
  if (dataColumn < 0 || dataColumn >= FData->Count()) return {};
  return GetExtensionDefinitionsByName(FData->GetDefinition(dataColumn)->Name);
}

void TFlowModelAbs::PrepareRows() {
  TDataDefinitionList* all = GetAllDefinitions();
  ForgetColumns();
  // A line makes the value of a definition when first asked for it (a grid shows a screenful of
  // thousands of lines' cells), unless parameter values must be bound to their domains at once.
  bool eager = false;
  for (TDataDefinition* definition : *all)
    if (!definition->ParamDomain.isEmpty()) eager = true;
  ShareNamePlaces();
  for (int i = 0; i < GetRowCount(); ++i) {
    TDataEditManager* buffer = eager ? GetRow(i) : GetLineBuffer(i);
    buffer->Definitions = all;
    if (eager) buffer->InitValues(false, false);
  }
}

void TFlowModelAbs::ShareNamePlaces() {
  QList<QString> names;
  for (TDataDefinition* definition : *GetAllDefinitions()) names.append(definition->Name);
  if (!FPlaces || !FPlaces->Fits(names)) FPlaces = std::make_shared<TNamePlaces>(names);
  for (int i = 0; i < GetRowCount(); ++i)
    if (TDataEditManager* buffer = GetLineBuffer(i)) buffer->SharePlaces(FPlaces);
}

void TFlowModelAbs::ForgetColumns() {
  FColumns.clear();
  FFirstColumnOfName.clear();
  FLine = -1;
}

TFlowModelAbs::TSummed TFlowModelAbs::Summed(TDataDefinition* definition) {
  if (FColumns.empty()) {
    // The lines' definitions by identity, and the columns of each name (a line holds one value a
    // name): read once a load.
    TDataDefinitionList* all = GetAllDefinitions();
    for (int i = 0; i < all->Count(); ++i) {
      TDataDefinition* own = all->GetDefinition(i);
      if (!FFirstColumnOfName.contains(own->Name)) FFirstColumnOfName.insert(own->Name, i);
      TColumn& column = FColumns[own];
      column.index = i;
      column.named = FFirstColumnOfName.value(own->Name);
    }
    for (int i = 0; i < all->Count(); ++i) {
      TDataDefinition* own = all->GetDefinition(i);
      FColumns[own].lines = all->GetDefinition(FColumns[own].named) == own;
      if (FColumns[own].lines && own->Domain) {
        std::unique_ptr<TDataDstAbs>& blank = FColumns[own].blank;
        blank.reset(own->Domain->CreateData(own));
        if (blank) {
          blank->SetDefinition(own);
          blank->AfterAssign();
        }
      }
    }
  }
  const auto found = FColumns.find(definition);
  return {definition, found != FColumns.end() && found->second.lines ? &found->second : nullptr};
}

void TFlowModelAbs::MakeWaitingValues(int line) {
  if (!IsLineWaiting(line, false)) return;
  FWaiting->waits[size_t(line)] = 0;
  if (line == FLine) FLine = -1;
  if (TDataEditManager* buffer = GetLineBuffer(line)) FWaiting->Join(line, buffer);
  if (--FWaiting->waitingLines == 0) FWaiting.reset();
}

bool TFlowModelAbs::IsLineWaiting(int line, bool placed) const {
  if (!FWaiting || line < 0 || line >= static_cast<int>(FWaiting->waits.size()) ||
      !FWaiting->waits[size_t(line)])
    return false;
  return !placed || FWaiting->places == FPlaces.get();
}

TDataDstAbs* TFlowModelAbs::WaitingValueAt(int place) {
  if (place < 0 || place >= static_cast<int>(FLineValues.size())) return nullptr;
  // The last of the line's waiting values of the place will stand there, unless none can be
  // made: then what stands there now stays.
  const int first = FWaiting->starts[size_t(FLine)];
  for (int i = FLineWaiting[size_t(place)]; i >= first; --i) {
    TWaitingLines::TEntry& entry = FWaiting->entries[size_t(i)];
    const TWaitingLines::TColumn& column = FWaiting->columns[size_t(entry.column)];
    if (column.place != place) continue;
    if (!entry.made) entry.made = TWaitingLines::MakeUnkeyed(column, entry.text);
    if (entry.made) return entry.made.get();
  }
  return FLineValues[size_t(place)];
}

void TFlowModelAbs::ForgetWaitingValues() {
  FWaiting.reset();
  FLine = -1;
}

void TFlowModelAbs::ReadLine(int line) {
  const size_t count = static_cast<size_t>(GetAllDefinitions()->Count());
  // A line whose values wait is read as it would be made: each place holds what it holds now
  // unless the place's last waiting value is made (FLineWaiting).
  FLineWaits = IsLineWaiting(line, true);
  TDataEditManager* buffer = FLineWaits ? GetLineBuffer(line) : GetRow(line);
  FLine = line;
  FLineValues.assign(count, nullptr);
  FLineRead = buffer && buffer->Definitions == FAll.get();
  if (!FLineRead) return;
  // Each value the line made stands under its definition's name: in the first column of it.
  TDataEditMap* values = buffer->GetValues();
  if (const TNamePlaces* places = values->GetPlaces();
      places && places == FPlaces.get() &&
      places->Count() == static_cast<int>(FLineValues.size())) {
    // At the name's place, which is that column (a line whose values all wait holds none).
    const int held = values->Count() > 0 ? places->Count() : 0;
    for (int place = 0; place < held; ++place)
      if (places->FirstOf(place) == place)
        FLineValues[static_cast<size_t>(place)] = values->GetValueAt(place);
    if (!FLineWaits) return;
    FLineWaiting.assign(count, -1);
    bool placed = true;
    for (int i = FWaiting->starts[size_t(line)]; placed && i < FWaiting->starts[size_t(line) + 1];
         ++i) {
      const int place = FWaiting->columns[size_t(FWaiting->entries[size_t(i)].column)].place;
      placed = place >= 0 && place < static_cast<int>(count);
      if (placed) FLineWaiting[size_t(place)] = i;
    }
    if (placed) return;
  }
  if (FLineWaits) {
    // Not all at their places: the line is made and read as made.
    MakeWaitingValues(line);
    ReadLine(line);
    return;
  }
  for (int i = 0; i < values->Count(); ++i) {
    TDataDstAbs* value = values->GetValue(i);
    TDataDefinition* own = value ? value->GetDefinition() : nullptr;
    if (!own) continue;
    const auto found = FColumns.find(own);
    if (found != FColumns.end()) {
      FLineValues[static_cast<size_t>(found->second.named)] = value;
    } else {
      // A definition of the line's own, copied from the column's.
      const int column = FFirstColumnOfName.value(own->Name, -1);
      if (column >= 0) FLineValues[static_cast<size_t>(column)] = value;
    }
  }
}

TDataDstAbs* TFlowModelAbs::Summand(int line, const TSummed& summed, bool& blankAdded) {
  TDataDstAbs* value = nullptr;
  bool blank = false;
  if (summed.column) {
    if (line != FLine) ReadLine(line);
    if (FLineRead) {
      value = FLineWaits ? WaitingValueAt(summed.column->named)
                         : FLineValues[static_cast<size_t>(summed.column->named)];
      // The line would make an empty value of the definition's domain: one stands in for them
      // all, and adding nothing again leaves a sum as the first time did.
      if (!value) {
        value = summed.column->blank.get();
        blank = value != nullptr;
      }
    }
  }
  if (!summed.column || !FLineRead) {
    // The line may make a value here: what was read of it is no longer whole.
    value = GetValue(line, summed.definition);
    FLine = -1;
  }
  if (!value || (blank && blankAdded)) return nullptr;
  if (blank) blankAdded = true;
  return value;
}

TDataDstAbs* TFlowModelAbs::GetValue(int line, TDataDefinition* definition) {
  TDataEditManager* buffer = GetRow(line);
  if (!buffer || !definition) return nullptr;
  return buffer->GetValueByName(definition->Name);
}

TDataDstAbs* TFlowModelAbs::GetCellValue(int line, int column) {
  try {
    TDataDefinitionList* all = GetAllDefinitions();
    if (column < 0 || column >= all->Count()) return nullptr;
    TDataEditManager* buffer = GetRow(line);
    if (buffer && buffer->Definitions == all) return buffer->GetValueOfDefinition(column);
    return GetValue(line, all->GetDefinition(column));
  } catch (const std::exception&) {
    return nullptr;
  }
}

TDataDstAbs* TFlowModelAbs::GetRowValue(int line, const QString& name) {
  TDataEditManager* buffer = GetRow(line);
  return buffer ? buffer->GetValueByName(name) : nullptr;
}

void TFlowModelAbs::ColumnSum(TDataDefinition* definition, TDataDstAbs* sum) {
  ColumnSums({{definition, sum}});
}

void TFlowModelAbs::ColumnSums(const std::vector<std::pair<TDataDefinition*, TDataDstAbs*>>& sums) {
  std::vector<std::pair<TSummed, TDataDstAbs*>> summed;
  for (const auto& [definition, sum] : sums) {
    TDataDefinition* own = sum ? sum->GetDefinition() : nullptr;
    if (!own || !own->Domain || !own->Domain->IsSummable() || FData->Count() == 0) continue;
    sum->Clear();
    summed.emplace_back(Summed(definition), sum);
  }
  // Line by line: a line's values are looked up together while its map is at hand. Each sum
  // adds its values in the lines' order once they are all found.
  FLine = -1;
  std::vector<char> blankAdded(summed.size(), 0);
  std::vector<QList<TDataDstAbs*>> summands(summed.size());
  for (int line = SkipFirstLine ? 1 : 0; line < GetRowCount(); ++line)
    for (size_t i = 0; i < summed.size(); ++i) {
      bool added = blankAdded[i] != 0;
      if (TDataDstAbs* value = Summand(line, summed[i].first, added)) summands[i].append(value);
      blankAdded[i] = added;
    }
  for (size_t i = 0; i < summed.size(); ++i) summed[i].second->AddValues(summands[i], false, false);
}

std::vector<TFlowModelAbs::TSummed> TFlowModelAbs::RowSummed(TDomainDstAbs* domain) {
  std::vector<TSummed> summed;
  for (TDataDefinition* definition : *FData)
    if (SameDomainClass(definition->Domain, domain)) summed.push_back(Summed(definition));
  TDataDefinition* calculated = FHeading->FindByName(QStringLiteral("xxx_calculated_1"));
  if (calculated && SameDomainClass(calculated->Domain, domain))
    summed.push_back(Summed(calculated));
  return summed;
}

void TFlowModelAbs::RowSum(int line, TDataDstAbs* sum) {
  TDataDefinition* own = sum->GetDefinition();
  if (!own || !own->Domain || !own->Domain->IsSummable()) return;
  sum->Clear();
  FLine = -1;
  bool blankAdded = false;
  QList<TDataDstAbs*> summands;
  for (const TSummed& one : RowSummed(own->Domain))
    if (TDataDstAbs* value = Summand(line, one, blankAdded)) summands.append(value);
  sum->AddValues(summands, false, false);
}

// ===== TRemoteDataModelAbs ======================================================================

TRemoteDataModelAbs::TRemoteDataModelAbs() : FRowCache(PMake<TCacheRowTable>()) {}
TRemoteDataModelAbs::~TRemoteDataModelAbs() {
  // Buffers hold values that refer to definitions of the lists.
  ForgetWaitingValues();
  FRows.Clear();
}

TJsonValue* TRemoteDataModelAbs::GetColumns() const {
  return FAnswer ? FAnswer->GetColumns() : nullptr;
}

bool TRemoteDataModelAbs::IsStored(TDataDstAbs* value) {
  TTableRowDstAbs* row = value ? value->GetOwnerRow() : nullptr;
  return row && row->GetRowId() != 0;
}

bool TRemoteDataModelAbs::HoldsData(TDataDstAbs* value) {
  return value && (!value->IsNullOrEmpty() || IsStored(value));
}

void TRemoteDataModelAbs::LoadDefinition(std::unique_ptr<TRequestFlowEditDefinitionAnswer> answer) {
  ForgetWaitingValues();
  FRows.Clear();
  FAnswer = std::move(answer);
  FLineCount = FAnswer ? FAnswer->GetRowCount() : 0;
  // Every line is a buffer made before the rows are read: a count beyond any flow's lines is
  // refused and logged, and the flow has no lines.
  if (FLineCount < 0 || FLineCount > FlowLineLimit) {
    TGlobalLogger::LogLine(TLogLevel::llWarning,
                           QStringLiteral("Odrzucona liczba wierszy odpowiedzi: ") +
                               QString::number(FLineCount) + QStringLiteral(" (najwyżej ") +
                               QString::number(FlowLineLimit) + QStringLiteral(")"));
    FLineCount = 0;
  }
  FSymbolColumn = TJsonFlowCol();
  FDateColumn = TJsonFlowCol();
  ForgetColumns();
  FAll->Clear();
  FHeading->Clear();
  FData->Clear();
  FHidden->Clear();
  FValidRowSums.clear();
  FRowCache = PMake<TCacheRowTable>();
  FColumnsByName.clear();
  if (!FAnswer || FAnswer->Count() == 0) return;
  TJsonValue* columns = FAnswer->GetColumns();
  for (int i = 0; columns && i < columns->Count(); ++i) {
    const TJsonFlowCol column(columns->GetItem(i));
    const QString name = column.Name();
    if (!FColumnsByName.contains(name)) FColumnsByName.insert(name, columns->GetItem(i));
  }
  for (int i = 0; columns && i < columns->Count(); ++i)
    ReadColumn(TJsonFlowCol(columns->GetItem(i)));
  if (TJsonValue* rows = FAnswer->GetRows()) ReadRows(rows);
  const TJsonRowElementsArray sums = FAnswer->ValidRowSums();
  for (int i = 0; i < sums.Count(); ++i)
    if (sums.Item(i).IsObject())
      FValidRowSums.insert(sums.Item(i).RowNum(), sums.Item(i).RowValue());
}

void TRemoteDataModelAbs::ReadColumn(const TJsonFlowCol& column) {
  const QString name = column.Name();
  if (name == QLatin1String("symbol")) FSymbolColumn = column;
  if (name == QLatin1String("date")) FDateColumn = column;
  const qint64 kind = column.ConstColumnType();
  if (kind == FlowColumnType::Plain) {
    auto* definition = PNew<TDataDefinition>();
    definition->Title = column.Title();
    definition->Name = name;
    definition->Domain = DomainOf(column);
    definition->Description = column.Description();
    (column.IsInvisible() ? FHidden : FHeading)->AddDefinition(definition);
    return;
  }
  if (kind != FlowColumnType::Field && kind != FlowColumnType::Option) return;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  TFieldDst* field = descriptor ? descriptor->GetSysField(column.DataFieldId()) : nullptr;
  if (!field || !field->GetFieldDefinition()) return;
  if (!Service<IAccessRights>().GetAccess(field, nullptr)) return;
  TDataDefinition* definition = field->GetFieldDefinition()->CopyTo();
  // The column's caption wins over its field's: every prototype of a day is the same "Czas".
  if (!column.Title().isEmpty()) {
    definition->Title = column.Title();
    definition->TitleOverride = column.Title();
    definition->ResolvedTitle.clear();
  }
  if (!column.Description().isEmpty()) definition->Description = column.Description();
  definition->DefinitionField = false;
  if (kind == FlowColumnType::Field) {
    FHeading->AddDefinition(definition);
    return;
  }
  definition->Name = name;
  if (TDomainDstAbs* domain = DomainOf(column)) definition->Domain = domain;
  if (column.OptionId() != 0) definition->OptionId = column.OptionId();
  if (column.SysActionId() != 0) definition->LookupActionId = column.SysActionId();
  definition->FieldRelationToShow = QStringLiteral("code");
  if (column.ReadOnly())
    FHeading->AddDefinition(definition);
  else if (column.IsInvisible())
    FHidden->AddDefinition(definition);
  else
    FData->AddDefinition(definition);
}

void TRemoteDataModelAbs::AddBuffer(qint64 key) {
  auto buffer = PMake<TDataEditManager>();
  buffer->SharePlaces(FPlaces);
  // The lines go before the column definitions (a reload and the destructor clear them first):
  // thousands of lines' values refer to one definition per column instead of each owning a copy.
  buffer->SharesDefinitions = true;
  FRows.Add(std::move(buffer), key);
}

void TRemoteDataModelAbs::CreateRowBuffers(TJsonValue* rows) {
  TJsonValue* columns = FAnswer->GetColumns();
  const TJsonFlowCol first(columns && columns->Count() ? columns->GetItem(0) : nullptr);
  if (first.IsNull() || !first.IsIdent()) {
    for (qint64 i = 0; i < FLineCount; ++i) AddBuffer(i);
    return;
  }
  const TJsonFlowRowArray lines(rows);
  const TJsonFlowRow entry = lines.Count() ? lines.Item(0) : TJsonFlowRow();
  if (!entry.IsNull() && entry.RowDataType() == 0) {
    TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
    TTableRef table = descriptor ? descriptor->GetTable(first.OptionId()) : TTableRef();
    const TJsonRowElementsArray values = entry.RowValues();
    for (int i = 0; table && i < values.Count(); ++i) {
      const TJsonRowElement element = values.Item(i);
      if (!element.IsObject()) continue;
      TTableRowDstAbs* row = table->FindRowById(element.RowValueInteger());
      if (row && Service<IAccessRights>().GetAccess(row, nullptr)) AddBuffer(element.RowNum());
    }
  }
  FLineCount = FRows.GetCount();
}

// The answer gives a column's values for every line, a line at a time: made as read, each value
// would reach into another line's buffer, and thousands of lines' buffers do not stay in the
// cache. The values wait, a few bytes each, and are made line by line.
struct TRemoteDataModelAbs::TWaitingValues {
  using TColumn = TWaitingLines::TColumn;
  struct TValue {
    int line = 0;
    int column = 0;
    QString text;
  };
  std::vector<TColumn> columns;
  std::vector<TValue> values;
  // The line of each key that is a line's position, as the lines' look-up finds it.
  std::vector<int> lineOfKey;
};

struct TRemoteDataModelAbs::TKeptEntry : TKeptRowsItem {};

void TRemoteDataModelAbs::ReadRows(TJsonValue* rows) {
  // The answer's names are found at their places from the columns on.
  ShareNamePlaces();
  CreateRowBuffers(rows);
  const TJsonFlowRowArray lines(rows);
  // Each line's map takes its share of the answer's values without growing step by step.
  qint64 values = 0;
  // The items the parse kept as text, found once.
  std::vector<TKeptEntry> kept(size_t(lines.Count()));
  std::vector<char> isKept(size_t(lines.Count()), 0);
  for (int i = 0; i < lines.Count(); ++i) {
    isKept[size_t(i)] = KeptEntryOf(rows->GetItem(i), kept[size_t(i)]);
    values +=
        isKept[size_t(i)] ? ItemsAtMost(kept[size_t(i)].values) : lines.Item(i).RowValues().Count();
  }
  if (const int count = FRows.GetCount(); count > 0) {
    const int share = static_cast<int>(std::min<qint64>(values / count + 1, 1024));
    for (int i = 0; i < count; ++i) FRows.GetItem(i)->GetValues()->Reserve(share);
  }
  // Each line takes its values in the order the answer gives them.
  TWaitingValues waiting;
  waiting.lineOfKey.assign(static_cast<size_t>(FRows.GetCount()), -1);
  for (int i = 0; i < FRows.GetCount(); ++i) {
    const qint64 key = FRows.GetKey(i);
    // A key given twice stands for its last line.
    if (key >= 0 && key < FRows.GetCount()) waiting.lineOfKey[static_cast<size_t>(key)] = i;
  }
  for (int i = 0; i < lines.Count(); ++i) {
    // Plain values are read from the text the parse kept where it can be.
    if (const TKeptEntry& own = kept[size_t(i)];
        isKept[size_t(i)] && rows->GetItem(i)->HasDeferredMembers() &&
        (own.hasType ? KeptInteger(own.type) : 0) == 1 && ReadKeptPlainValues(own, waiting))
      continue;
    const TJsonFlowRow entry = lines.Item(i);
    const qint64 type = entry.RowDataType();
    if (type == 1) {
      ReadPlainValues(entry, waiting);
    } else if (type == 0) {
      JoinWaitingValues(waiting);
      ReadReferences(entry);
    }
  }
  // The symbols' defaults look into every line.
  JoinWaitingValues(waiting, FSymbolColumn.IsNull() && FPlaces);
  if (!FSymbolColumn.IsNull()) ApplySymbolDefaults();
}

void TRemoteDataModelAbs::JoinWaitingValues(TWaitingValues& waiting, bool later) {
  if (waiting.values.empty()) return;
  // By line, and within a line in the order read.
  const int count = FRows.GetCount();
  auto lines = std::make_unique<TWaitingLines>();
  lines->columns = waiting.columns;
  lines->places = FPlaces.get();
  std::vector<int>& starts = lines->starts;
  starts.assign(static_cast<size_t>(count) + 1, 0);
  for (const TWaitingValues::TValue& value : waiting.values) ++starts[size_t(value.line) + 1];
  for (size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  lines->entries.resize(waiting.values.size());
  std::vector<int> next(starts.begin(), starts.end() - 1);
  for (TWaitingValues::TValue& value : waiting.values) {
    TWaitingLines::TEntry& entry = lines->entries[size_t(next[size_t(value.line)]++)];
    entry.column = value.column;
    entry.text = std::move(value.text);
  }
  waiting.values.clear();
  lines->waits.assign(static_cast<size_t>(count), 0);
  for (int line = 0; line < count; ++line)
    if (starts[size_t(line)] != starts[size_t(line) + 1]) {
      if (later) {
        lines->waits[size_t(line)] = 1;
        ++lines->waitingLines;
      } else {
        lines->Join(line, FRows.GetItem(line));
      }
    }
  if (later && lines->waitingLines > 0) FWaiting = std::move(lines);
}

TJsonFlowCol TRemoteDataModelAbs::ColumnNamed(const QString& name) const {
  return TJsonFlowCol(FColumnsByName.value(name));
}

TDataDefinition* TRemoteDataModelAbs::FindDefinition(const QString& name, bool withHidden) const {
  if (TDataDefinition* definition = FHeading->FindByName(name)) return definition;
  if (TDataDefinition* definition = FData->FindByName(name)) return definition;
  return withHidden ? FHidden->FindByName(name) : nullptr;
}

void TRemoteDataModelAbs::ReadPlainValues(const TJsonFlowRow& entry, TWaitingValues& waiting) {
  const TJsonRowElementsArray values = entry.RowValues();
  std::vector<TKeptElement> elements;
  elements.reserve(size_t(values.Count()));
  for (int i = 0; i < values.Count(); ++i) {
    const TJsonRowElement element = values.Item(i);
    if (!element.IsObject()) continue;
    const TElementMembers members = MembersOf(element.Json());
    elements.push_back({::GetInteger(members.rowNum),
                        members.rowValue ? members.rowValue->GetString() : QString()});
  }
  WaitPlainValues(entry.ColName(), elements, waiting);
}

bool TRemoteDataModelAbs::ReadKeptPlainValues(const TKeptEntry& entry, TWaitingValues& waiting) {
  std::vector<TKeptElement> elements;
  if (entry.hasValues && !KeptElements(entry.values, elements)) return false;
  WaitPlainValues(entry.hasName ? KeptText(entry.name) : QString(), elements, waiting);
  return true;
}

template <class Values>
void TRemoteDataModelAbs::WaitPlainValues(const QString& name, const Values& values,
                                          TWaitingValues& waiting) {
  TDataDefinition* definition = FindDefinition(name, true);
  const TJsonFlowCol column = ColumnNamed(name);
  if (!definition || column.IsNull()) return;
  // The defaults go where no value stands once the column's values are in, after those read
  // before them.
  const bool defaults = !column.DefaultValue().isEmpty();
  if (defaults) JoinWaitingValues(waiting);
  // The name's place, once for the column's values.
  const int place = FPlaces ? FPlaces->PlaceOf(definition->Name) : -1;
  const int index = static_cast<int>(waiting.columns.size());
  waiting.columns.push_back({DomainOf(column), definition, place});
  for (const auto& [key, text] : values) {
    const int line = key >= 0 && key < static_cast<qint64>(waiting.lineOfKey.size())
                         ? waiting.lineOfKey[static_cast<size_t>(key)]
                         : FRows.FindIndex(key);
    if (line >= 0) waiting.values.push_back({line, index, text});
  }
  if (!defaults) return;
  JoinWaitingValues(waiting);
  ApplyColumnDefaults(column, definition);
}

void TRemoteDataModelAbs::ReadReferences(const TJsonFlowRow& entry) {
  const QString name = entry.ColName();
  const TJsonFlowCol column = ColumnNamed(name);
  TDataDefinition* definition = FindDefinition(name, false);
  if (column.IsNull() || !definition) return;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  TSysOptionDst* option = descriptor ? descriptor->GetSysOption(column.OptionId()) : nullptr;
  if (column.IsIdent() && option && !FHidden->FindByName(QStringLiteral("id")))
    if (TFieldDst* id = option->FindOptionField(QStringLiteral("id")))
      if (id->GetFieldDefinition()) FHidden->AddDefinition(id->GetFieldDefinition()->CopyTo());
  const TJsonRowElementsArray values = entry.RowValues();
  FillReferences(values, column, definition, column.OptionId());
  ApplyColumnDefaults(column, definition);
  for (const QString& extension : column.ExtensionCols()) {
    const TJsonFlowCol extColumn = ColumnNamed(extension);
    TDataDefinition* extDefinition = FHidden->FindByName(extension);
    if (extColumn.IsNull() || !extDefinition) continue;
    // Extension values are other fields of the same rows.
    FillReferences(values, extColumn, extDefinition, column.OptionId());
    ApplyColumnDefaults(column, extDefinition);
  }
}

void TRemoteDataModelAbs::FillReferences(const TJsonRowElementsArray& values,
                                         const TJsonFlowCol& column, TDataDefinition* definition,
                                         qint64 optionId) {
  if (values.IsNull()) return;
  for (int i = 0; i < values.Count(); ++i) {
    const TJsonRowElement element = values.Item(i);
    if (element.IsObject() && FRows.Find(element.RowNum()))
      FRowCache->RequestRow(element.RowValueInteger(), optionId);
  }
  FRowCache->FetchPendingRows();
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  TFieldDst* field = descriptor ? descriptor->GetSysField(column.DataFieldId()) : nullptr;
  for (int i = 0; i < values.Count(); ++i) {
    const TJsonRowElement element = values.Item(i);
    TDataEditManager* buffer = element.IsObject() ? FRows.Find(element.RowNum()) : nullptr;
    if (!buffer) continue;
    TTableRowDstAbs* row = FRowCache->FindRow(element.RowValueInteger(), optionId);
    if (!row || !Service<IAccessRights>().GetAccess(row, nullptr)) continue;
    if (column.ConstColumnType() == FlowColumnType::Field) {
      if (TDataDstAbs* source = row->FindValue(column.Name())) {
        TDataDstAbs* copy = source->CreateCopy();
        copy->SetDefinition(definition);
        copy->SetKey(definition->Name);
        buffer->AttachValue(copy);
      }
      if (column.IsIdent())
        if (TDataDstAbs* id = row->FindValue(QStringLiteral("id"))) {
          TDataDstAbs* copy = id->CreateCopy();
          copy->SetKey(QStringLiteral("id"));
          if (TDataDefinition* idDefinition = FHidden->FindByName(QStringLiteral("id")))
            copy->SetDefinition(idDefinition);
          buffer->AttachValue(copy);
        }
    } else if (column.ConstColumnType() == FlowColumnType::Option && field) {
      if (TDataDstAbs* source = row->FindValue(field->GetName())) {
        TDataDstAbs* copy = source->CreateCopy();
        copy->BindToRow(row, definition);
        copy->SetKey(definition->Name);
        buffer->AttachValue(copy);
      }
    }
  }
}

void TRemoteDataModelAbs::ApplyColumnDefaults(const TJsonFlowCol& column,
                                              TDataDefinition* definition) {
  const QString text = column.DefaultValue();
  if (text.isEmpty()) return;
  TDomainDstAbs* domain = DomainOf(column);
  for (int i = 0; i < FRows.GetCount(); ++i) {
    TDataEditManager* buffer = FRows.GetItem(i);
    if (buffer->GetValues()->FindByName(definition->Name)) continue;
    if (TDataDstAbs* value = NewValue(domain, definition)) {
      value->SetText(text);
      buffer->AttachValue(value);
    }
  }
}

void TRemoteDataModelAbs::ApplySymbolDefaults() {
  const QString name = FSymbolColumn.Name();
  const QString defaultName = QStringLiteral("_default_value_") + name;
  if (!FHidden->FindByName(defaultName)) return;
  TDataDefinition* symbol = FData->FindByName(name);
  if (!symbol) symbol = FHeading->FindByName(name);
  if (!symbol) return;
  for (int i = 0; i < FRows.GetCount(); ++i) {
    TDataEditManager* buffer = FRows.GetItem(i);
    if (buffer->GetValues()->FindByName(name)) continue;
    TDataDstAbs* own = buffer->GetValues()->FindByName(defaultName);
    if (!own || own->IsNullOrEmpty()) continue;
    TDataDstAbs* copy = own->CreateCopy();
    copy->SetDefinition(symbol);
    copy->SetKey(name);
    buffer->AttachValue(copy);
  }
}

QList<TDataDefinition*> TRemoteDataModelAbs::GetExtensionDefinitionsByName(const QString& name) {
  QList<TDataDefinition*> list;
  const TJsonFlowCol column = ColumnNamed(name);
  for (const QString& extension : column.ExtensionCols())
    if (TDataDefinition* definition = FHidden->FindByName(extension)) list.append(definition);
  return list;
}

TDataEditManagerMap TRemoteDataModelAbs::CreateMapByRow() {
  TDataEditManagerMap map;
  for (int i = 0; i < FRows.GetCount(); ++i) {
    TDataEditManager* buffer = GetRow(i);
    TDataDstAbs* id = buffer->GetValues()->FindByName(QStringLiteral("id"));
    map.append({id ? id->GetInt64() : 0, buffer});
  }
  return map;
}

bool TRemoteDataModelAbs::Request(quint8 viewType, double date, qint64 groupingId, qint64 workerId,
                                  quint8 workerType, qint64 taskPrototypeId) {
  TRequestFlowEditDefinitionCommand command;
  command.ViewType = viewType;
  command.CurrentDate = date;
  command.GroupingId = groupingId;
  command.WorkerId = workerId;
  command.WorkerType = workerType;
  command.TaskPrototypeId = taskPrototypeId;
  std::unique_ptr<TRequestFlowEditDefinitionAnswer> answer = command.Request();
  const bool success = answer->success;
  FDate = date;
  FLastFailure.reset();
  // A failed answer leaves an empty model.
  LoadDefinition(success ? std::move(answer) : nullptr);
  if (!success) FLastFailure = std::move(answer);
  return success;
}

// ===== the day flows and budgets ================================================================

std::unique_ptr<TRemoteFlowDataModel> TRemoteFlowDataModel::Load(quint8 viewType, quint8 workerType,
                                                                 qint64 taskPrototypeId,
                                                                 qint64 groupingId, double date) {
  auto model = std::make_unique<TRemoteFlowDataModel>();
  model->FTaskPrototypeId = taskPrototypeId;
  model->Request(viewType, date, groupingId, 0, workerType, taskPrototypeId);
  return model;
}

void TRemoteFlowDataModel::Reload(quint8 viewType, quint8 workerType, qint64 groupingId,
                                  double date) {
  Request(viewType, date, groupingId, 0, workerType, 0);
}

bool TRemoteFlowDataModel::SymbolIsDefault(int line, bool emptyCounts) {
  TDataDstAbs* symbol = GetRowValue(line, FSymbolColumn.Name());
  if (!symbol) return false;
  if (symbol->IsNullOrEmpty()) return emptyCounts;
  return symbol->GetString() == FSymbolColumn.DefaultValue();
}

bool TRemoteFlowDataModel::IsCellReadOnly(int dataColumn, int line) {
  if (FSymbolColumn.IsNull()) return false;
  if (FData->Count() == 0) return true;
  if (dataColumn < 0 || dataColumn >= FData->Count()) return false;
  if (FData->GetDefinition(dataColumn)->Name == FSymbolColumn.Name()) return false;
  if (FSymbolColumn.DefaultValue().isEmpty()) return false;
  TDataDstAbs* symbol = GetRowValue(line, FSymbolColumn.Name());
  return symbol && !symbol->IsNullOrEmpty() && symbol->GetString() != FSymbolColumn.DefaultValue();
}

bool TRemoteFlowDataModel::IsRowSumChecked(int line) {
  if (FSymbolColumn.IsNull() || FSymbolColumn.DefaultValue().isEmpty()) return false;
  return SymbolIsDefault(line, true);
}

bool TRemoteFlowDataModel::HasDataToSave() {
  const QString symbolName = FSymbolColumn.IsNull() ? QString() : FSymbolColumn.Name();
  for (int line = 0; line < GetRowCount(); ++line)
    for (TDataDefinition* definition : *FData) {
      TDataDstAbs* value = GetRow(line)->GetValues()->FindByName(definition->Name);
      if (!HoldsData(value)) continue;
      if (definition->Name != symbolName) return true;
      if (IsStored(value) && value->GetString() != FSymbolColumn.DefaultValue()) return true;
    }
  return false;
}

bool TRemoteFlowDataModel::Commit(const TDataDstSet& changed) {
  if (changed.IsEmpty()) return true;
  TCommitFlowDataParameters parameters;
  parameters.Date = FDate;
  if (FTaskPrototypeId > 0) {
    parameters.ParamName = QStringLiteral("budget");
    parameters.MainResourceId = FTaskPrototypeId;
  } else {
    parameters.ParamName = QStringLiteral("duration");
    parameters.MainResourceId = StaffFlowResourceId;
  }
  parameters.SymbolColumn = FSymbolColumn;
  parameters.Rows = &FRows;
  parameters.DataDefinitions = FData.get();
  parameters.HiddenDefinitions = FHidden.get();
  parameters.Columns = GetColumns();
  parameters.Changed = &changed;
  TCommitFlowDataCommand command;
  command.Parameters = &parameters;
  return ExecuteFlowCommit(command);
}

// ===== edit sheets ==============================================================================

std::unique_ptr<TEditSheetDataModel> TEditSheetDataModel::LoadForWindow(
    TGetEditSheetDefinitionCommand& command, ICommandWindow* window,
    const QList<TTableRowDstAbs*>& rows, TTableDst* table, const QString& optionName) {
  auto model = std::make_unique<TEditSheetDataModel>();
  model->SetSourceTable(table);
  model->SetEditedOption(optionName);
  model->SetCommitWindow(window);
  command.SetContext(window, &rows);
  std::unique_ptr<TRequestFlowEditDefinitionAnswer> answer = command.Request();
  if (answer && answer->success) {
    model->LoadDefinition(std::move(answer));
  } else {
    model->LoadDefinition(nullptr);
    model->FLastFailure = std::move(answer);
  }
  return model;
}

void TEditSheetDataModel::CreateRowBuffers(TJsonValue* rows) {
  for (int i = 0; i < rows->Count(); ++i) AddBuffer(i);
  FLineCount = rows->Count();
}

void TEditSheetDataModel::ReadRows(TJsonValue* rows) {
  if (rows->Count() == 0) return;
  CreateRowBuffers(rows);
  TJsonValue* columns = GetColumns();
  for (int line = 0; line < rows->Count(); ++line) {
    TJsonValue* item = rows->GetItem(line);
    TDataEditManager* buffer = FRows.GetItem(line);
    buffer->SetRowId(item->GetChildInteger(QStringLiteral("id")));
    TTableRowDstAbs* row = FSourceTable ? FSourceTable->FindRowById(buffer->GetRowId()) : nullptr;
    for (int c = 0; columns && c < columns->Count(); ++c) {
      const TJsonFlowCol column(columns->GetItem(c));
      const QString name = column.Name();
      TDataDefinition* definition = FindDefinition(name, true);
      if (!definition) continue;
      TDataDstAbs* copy = nullptr;
      if (TDataDstAbs* own = row ? row->FindValue(name) : nullptr) {
        copy = own->CreateCopy();
      } else {
        // The answer's member stands in for a field the row does not have.
        TJsonValue* member = item->FindChild(name);
        if (member && !member->GetString().isEmpty() && FHeading->FindByName(name)) {
          copy = NewValue(DomainOf(column), definition);
          if (copy) copy->SetText(member->GetString());
        }
      }
      if (!copy) continue;
      copy->BindToRow(row, definition);
      copy->SetKey(name);
      buffer->AttachValue(copy);
    }
  }
}

bool TEditSheetDataModel::Commit(const TDataDstSet& changed) {
  if (changed.IsEmpty()) return true;
  TCommitEditSheetDataCommand command;
  command.EditedOption = FEditedOption;
  command.Rows = &FRows;
  command.DataDefinitions = FData.get();
  command.Changed = &changed;
  if (FWindow) command.SetContext(FWindow, nullptr);
  return ExecuteFlowCommit(command);
}

// ===== the attendance symbols of a month ========================================================

std::unique_ptr<TMonthSymbolsDataModel> TMonthSymbolsDataModel::Load(qint64 groupingId,
                                                                     quint8 workerType,
                                                                     double date) {
  auto model = std::make_unique<TMonthSymbolsDataModel>();
  model->Request(3, date, groupingId, 0, workerType, 0);
  return model;
}

void TMonthSymbolsDataModel::Reload(qint64 groupingId, quint8 workerType, double date) {
  if (!Request(3, date, groupingId, 0, workerType, 0) && FLastFailure)
    FLastFailure->ReportFailure();
}

bool TMonthSymbolsDataModel::HasDataToSave() {
  for (int line = 0; line < GetRowCount(); ++line)
    for (TDataDefinition* definition : *FData) {
      TDataDstAbs* value = GetRow(line)->GetValues()->FindByName(definition->Name);
      if (!HoldsData(value)) continue;
      if (IsStored(value) || value->GetDisplayTextPlain().toLower() != QLatin1String("p"))
        return true;
    }
  return false;
}

bool TMonthSymbolsDataModel::Commit(const TDataDstSet& changed) {
  if (changed.IsEmpty()) return true;
  // The date's text is "yyyy-mm-dd".
  const QString text = DateToJsonText(FDate);
  TCommitMonthDataCommand command;
  command.Year = static_cast<quint16>(text.left(4).toInt());
  command.Month = static_cast<quint16>(text.mid(5, 2).toInt());
  command.Rows = &FRows;
  command.DataDefinitions = FData.get();
  command.Columns = GetColumns();
  command.Changed = &changed;
  return ExecuteFlowCommit(command);
}

bool TMonthSymbolsDataModel::IsWeekendColumn(int dataColumn) const {
  if (dataColumn < 0 || dataColumn >= FData->Count()) return false;
  return ColumnNamed(FData->GetDefinition(dataColumn)->Name).IsWeekend();
}

bool TMonthSymbolsDataModel::IsHolidayColumn(int dataColumn) const {
  if (dataColumn < 0 || dataColumn >= FData->Count()) return false;
  return ColumnNamed(FData->GetDefinition(dataColumn)->Name).IsHoliday();
}

// ===== one worker's month =======================================================================

std::unique_ptr<TMonthWorkerDataModel> TMonthWorkerDataModel::Load(quint8 viewType,
                                                                   qint64 groupingId,
                                                                   qint64 workerId, double date) {
  auto model = std::make_unique<TMonthWorkerDataModel>();
  model->FWorkerId = workerId;
  model->FDate = date;
  if (workerId != 0) model->Request(viewType, date, groupingId, workerId, 0, 0);
  return model;
}

void TMonthWorkerDataModel::Reload(quint8 viewType, qint64 groupingId, qint64 workerId,
                                   double date) {
  FWorkerId = workerId;
  Request(viewType, date, groupingId, workerId, 0, 0);
}

QString TMonthWorkerDataModel::SymbolText(int line) {
  if (FSymbolColumn.IsNull()) return QString();
  TDataDstAbs* symbol = GetRowValue(line, FSymbolColumn.Name());
  return symbol ? symbol->GetDisplayTextPlain() : QString();
}

bool TMonthWorkerDataModel::IsCellReadOnly(int dataColumn, int line) {
  if (FSymbolColumn.IsNull()) return false;
  if (dataColumn >= FData->Count()) return true;
  if (dataColumn < 0) return false;
  if (FData->GetDefinition(dataColumn)->Name == FSymbolColumn.Name()) return false;
  const QString text = SymbolText(line);
  return !text.isEmpty() && text.compare(QLatin1String("p"), Qt::CaseInsensitive) != 0;
}

bool TMonthWorkerDataModel::IsRowSumChecked(int line) {
  return SymbolText(line).compare(QLatin1String("p"), Qt::CaseInsensitive) == 0;
}

bool TMonthWorkerDataModel::HasDataToSave() {
  const QString symbolName = FSymbolColumn.IsNull() ? QString() : FSymbolColumn.Name();
  for (int line = 0; line < GetRowCount(); ++line)
    for (TDataDefinition* definition : *FData) {
      TDataDstAbs* value = GetRow(line)->GetValues()->FindByName(definition->Name);
      if (!HoldsData(value)) continue;
      if (definition->Name != symbolName) return true;
      if (IsStored(value) && value->GetString().toLower() != QLatin1String("p")) return true;
    }
  return false;
}

bool TMonthWorkerDataModel::Commit(const TDataDstSet& changed) {
  if (changed.IsEmpty()) return true;
  TCommitFlowDataParametersMonth parameters;
  parameters.Date = FDate;
  parameters.ParamName = QStringLiteral("duration");
  parameters.MainResourceId = StaffFlowResourceId;
  parameters.SymbolColumn = FSymbolColumn;
  parameters.Rows = &FRows;
  parameters.WorkerId = FWorkerId;
  parameters.DataDefinitions = FData.get();
  parameters.HiddenDefinitions = FHidden.get();
  parameters.Columns = GetColumns();
  parameters.Changed = &changed;
  TCommitFlowDataCommandInMonth command;
  command.Parameters = &parameters;
  return ExecuteFlowCommit(command);
}

bool TMonthWorkerDataModel::IsWeekendLine(int line) {
  if (FDateColumn.IsNull()) return false;
  TDataDstAbs* value = GetRowValue(line, QStringLiteral("_is_weekend_") + FDateColumn.Name());
  return value && value->GetBoolean();
}

bool TMonthWorkerDataModel::IsHolidayLine(int line) {
  if (FDateColumn.IsNull()) return false;
  TDataDstAbs* value = GetRowValue(line, QStringLiteral("_is_holiday_") + FDateColumn.Name());
  return value && value->GetBoolean();
}
