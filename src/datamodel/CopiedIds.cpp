// Definition rows copied to the clipboard carry ids of the database they came from. Before the
// copy the ids become names; before the paste the names become the target database's ids. Both
// work on the JSON text itself, member by member, so everything else in it stays as it was.
#include <functional>
#include <optional>

#include "datamodel/DataBaseDst.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "foundation/JsonParser.h"
#include "foundation/libMessages.h"
#include "foundation/libString.h"

namespace {

const char* const kOptionKeys[] = {"id_sys_option", "id_sys_option-rel", "id_sys_option-pos"};
const char* const kFieldKeys[] = {
    "id_sys_field",     "id_sys_field-master",     "id_sys_field-detail",    "id_sys_field_parent",
    "id_sys_field-rel", "id_sys_field-rel_remote", "id_sys_field-rel_local", "id_sys_field_child",
    "id_sys_field_key", "id_sys_field_linked",     "id_sys_field-second"};
const char* const kScriptKey = "id_sys_script";

// The new text of a value (given decoded and as it stands in the text), or none to keep it.
using TReplace = std::function<std::optional<QString>(const QString& value, const QString& raw)>;

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

qsizetype SkipBlanks(const QString& text, qsizetype at) {
  while (at < text.size() && IsBlank(text.at(at))) ++at;
  return at;
}

// The end of the string starting at the opening quote (the index after its closing quote), or
// -1 when it is not closed.
qsizetype StringEnd(const QString& text, qsizetype open) {
  for (qsizetype i = open + 1; i < text.size(); ++i) {
    if (text.at(i) == u'\\')
      ++i;
    else if (text.at(i) == u'"')
      return i + 1;
  }
  return -1;
}

// Every member of the key (a quoted key followed by a colon) gets its value replaced. A quoted
// value is read to its closing quote, so a name holding a comma or bracket stays whole.
QString ReplaceMembers(const QString& text, const QString& key, const TReplace& replace) {
  const QString quotedKey = u'"' + key + u'"';
  QString out;
  qsizetype pos = 0;
  for (;;) {
    qsizetype at = text.indexOf(quotedKey, pos);
    if (at < 0) break;
    qsizetype colon = SkipBlanks(text, at + quotedKey.size());
    if (colon >= text.size() || text.at(colon) != u':') {
      // The key's name as a value, not a member.
      out += text.mid(pos, at + quotedKey.size() - pos);
      pos = at + quotedKey.size();
      continue;
    }
    qsizetype start = SkipBlanks(text, colon + 1);
    out += text.mid(pos, start - pos);
    pos = start;
    QString value;
    qsizetype end;
    if (start < text.size() && text.at(start) == u'"') {
      end = StringEnd(text, start);
      if (end < 0) break;
      try {
        value = TJsonParser::Unescape(text.mid(start + 1, end - start - 2));
      } catch (const std::exception&) {
        value.clear();
      }
    } else {
      end = start;
      while (end < text.size() && text.at(end) != u',' && text.at(end) != u'}' &&
             text.at(end) != u']')
        ++end;
      if (end >= text.size()) break;
      value = text.mid(start, end - start).trimmed();
    }
    QString raw = text.mid(start, end - start);
    std::optional<QString> replacement;
    if (!value.isEmpty()) replacement = replace(value, raw);
    out += replacement ? *replacement : raw;
    pos = end;
  }
  out += text.mid(pos);
  return out;
}

// The integer part of a copied value (ids may come as "12" or 12.0).
std::optional<qint64> IdOf(const QString& value) {
  bool ok = false;
  qint64 id = value.section(u'.', 0, 0).trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

}  // namespace

TSysScriptDstRow* TDataBaseDst::FindSysScriptByName(const QString& name) {
  TTableDst* table = RememberedTable(FScriptTable, TSysOptionDstTable::GetSysScriptTableId());
  if (!table) return nullptr;
  for (int i = 0; i < table->GetRowCount(); ++i) {
    auto* script = dynamic_cast<TSysScriptDstRow*>(table->GetRow(i));
    if (script && script->GetScriptName() == name) return script;
  }
  return nullptr;
}

QString TDataBaseDst::TranslateCopiedIds(const QString& json) {
  QString text = json;
  for (const char* key : kOptionKeys)
    text = ReplaceMembers(text, QLatin1String(key),
                          [this](const QString& value, const QString&) -> std::optional<QString> {
                            std::optional<qint64> id = IdOf(value);
                            TSysOptionDst* option = id ? GetSysOption(*id) : nullptr;
                            if (!option) return std::nullopt;
                            return QuoteJsonString(option->GetOptionName());
                          });
  for (const char* key : kFieldKeys)
    text = ReplaceMembers(
        text, QLatin1String(key),
        [this](const QString& value, const QString&) -> std::optional<QString> {
          std::optional<qint64> id = IdOf(value);
          TFieldDst* field = id ? GetSysField(*id) : nullptr;
          TSysOptionDst* option = field ? GetSysOption(field->GetOptionId()) : nullptr;
          if (!option) return std::nullopt;
          return QuoteJsonString(option->GetOptionName() + u'.' + field->GetName());
        });
  text = ReplaceMembers(text, QLatin1String(kScriptKey),
                        [this](const QString& value, const QString&) -> std::optional<QString> {
                          std::optional<qint64> id = IdOf(value);
                          TSysScriptDstRow* script = id ? GetSysScript(*id) : nullptr;
                          if (!script) return std::nullopt;
                          return QuoteJsonString(script->GetScriptName());
                        });
  return text;
}

QString TDataBaseDst::TranslatePastedIds(const QString& json) {
  QStringList unresolved;
  auto resolved = [&unresolved](const QString& value, qint64 id) -> std::optional<QString> {
    if (id != 0) return QString::number(id);
    // Kept as it stands (a name stays a quoted text), so the JSON still reads.
    unresolved.append(value);
    return std::nullopt;
  };
  QString text = json;
  for (const char* key : kOptionKeys)
    text = ReplaceMembers(text, QLatin1String(key),
                          [&](const QString& value, const QString&) -> std::optional<QString> {
                            TSysOptionDst* option = FindSysOptionByName(value);
                            return resolved(value, option ? option->GetRowId() : 0);
                          });
  for (const char* key : kFieldKeys)
    text = ReplaceMembers(text, QLatin1String(key),
                          [&](const QString& value, const QString&) -> std::optional<QString> {
                            qsizetype dot = value.indexOf(u'.');
                            if (dot < 0) return std::nullopt;
                            TSysOptionDst* option = FindSysOptionByName(value.left(dot));
                            TFieldDst* field =
                                option ? option->FindOptionField(value.mid(dot + 1)) : nullptr;
                            return resolved(value, field ? field->GetRowId() : 0);
                          });
  text = ReplaceMembers(text, QLatin1String(kScriptKey),
                        [&](const QString& value, const QString&) -> std::optional<QString> {
                          TSysScriptDstRow* script = FindSysScriptByName(value);
                          return resolved(value, script ? script->GetRowId() : 0);
                        });
  if (!unresolved.isEmpty())
    ShowInfo(QStringLiteral("Nie wszystkie opcje lub pola zostały właściwie przetłumaczone - "
                            "wklejenie może być niepełne. ") +
             unresolved.join(QStringLiteral(", ")));
  return text;
}
