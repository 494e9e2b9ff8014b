/*
 * Finds the translated text of a row's field by going from language to option to translation row
 * to field name, and falls back to the stored text when a step yields nothing. Languages and their
 * options are collected in lists as they are asked for, in one object shared by the process. An
 * empty text means "no translation" throughout, so a translation stored as empty also shows the
 * stored text.
 */
#include "datamodel/Translation.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/SystemConstMappers.h"
#include "datamodel/TableDst.h"

// --- TLangSysOption, TLanguage ---------------------------------------------------------------

TLangSysOption::~TLangSysOption() {
  if (FOwnsTable) delete FTable;
}

TLanguage::~TLanguage() { FreeAndNil(FOptions); }

// --- TTranslation ------------------------------------------------------------------------------

TTranslation::TTranslation() : FLanguages(PNew<TPObjectListOf<TLanguage>>(true)) {}

TTranslation::~TTranslation() { FreeAndNil(FLanguages); }

// Frees the languages and with them their options, so pointers got from GetLanguage or
// GetLangSysOption must not be used afterwards.
void TTranslation::Clear() { FLanguages->Clear(); }

// The stored language needs no lookup, since the rows' own texts serve for it.
bool TTranslation::IsTranslationOn(qint64 languageId) {
  return TDataBaseDst::IsPositiveId(languageId) && !IsStoredLanguage(languageId);
}

// Never returns null: an unknown id gets a new, empty entry that later calls find again.
TLanguage* TTranslation::GetLanguage(qint64 languageId) {
  for (TLanguage* language : *FLanguages) {
    if (language->GetLanguageId() == languageId) return language;
  }
  auto* language = PNew<TLanguage>(languageId);
  FLanguages->Add(language);
  return language;
}

TLangSysOption* TTranslation::GetLangSysOption(TLanguage* language, qint64 optionId) {
  if (!language) return nullptr;
  for (TLangSysOption* langOption : *language->GetOptions()) {
    if (langOption->GetOptionId() == optionId) return langOption;
  }
  // Kept for the process only once really read: before the dictionary is loaded, or when the
  // read fails, a later call reads again.
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor) return nullptr;
  // Language 7 and option 12 give "id_languages = 7 and id_sys_option = 12".
  const QString where = QStringLiteral("id_languages = ") +
                        QString::number(language->GetLanguageId()) +
                        QStringLiteral(" and id_sys_option = ") + QString::number(optionId);
  TTableDst* table = descriptor->GetTable(QString(), where, nullptr, nullptr, 0,
                                          TSysOptionDstTable::GetTranslationTableId());
  if (!table) return nullptr;
  // A table read without any rows is kept as well, so an option with no translations is not read
  // again for each text.
  auto* langOption = PNew<TLangSysOption>(optionId, table);
  langOption->FOwnsTable = table->IsFetchedFlag();
  language->GetOptions()->Add(langOption);
  return langOption;
}

TTableRowDstAbs* TTranslation::FindTranslationRow(TLangSysOption* langOption, qint64 rowId) {
  TTableDst* table = langOption ? langOption->GetTable() : nullptr;
  if (!table) return nullptr;
  // Ids are compared as decimal text, so row 12 matches an "id_row" that reads "12". Rows without
  // that value are passed over.
  const QString idText = QString::number(rowId);
  const int count = table->GetRowCount();
  for (int i = 0; i < count; ++i) {
    TTableRowDstAbs* row = table->GetRow(i);
    if (row && row->FindValue(QStringLiteral("id_row")) &&
        row->FindValue(QStringLiteral("id_row"))->GetString() == idText)
      return row;
  }
  return nullptr;
}

QString TTranslation::GetTranslationText(const QString& fieldName,
                                         TTableRowDstAbs* translationRow) {
  // Accepts the null that FindTranslationRow returns when nothing matches, so the two calls can be
  // chained.
  if (!translationRow) return QString();
  TJsonValue* translate = translationRow->FindChild(QStringLiteral("translate"));
  TJsonValue* text = translate ? translate->FindChild(fieldName) : nullptr;
  return text ? text->GetString() : QString();
}

QString TTranslation::TranslatedText(qint64 languageId, qint64 optionId, qint64 rowId,
                                     const QString& fieldName) {
  // Tested before GetLanguage, which would otherwise add an entry for a language that has no
  // translations to read.
  if (!IsTranslationOn(languageId)) return QString();
  TLangSysOption* langOption = GetLangSysOption(GetLanguage(languageId), optionId);
  return GetTranslationText(fieldName, FindTranslationRow(langOption, rowId));
}

QString TTranslation::GetRowFieldText(TTableRowDstAbs* row, const QString& fieldName,
                                      qint64 optionId, qint64 languageId) {
  if (!row) return QString();
  QString text = TranslatedText(languageId, optionId, row->GetRowId(), fieldName);
  if (text.isEmpty()) text = row->GetValueByName(fieldName)->GetString();
  return text;
}

QString TTranslation::GetValueText(TDataDstAbs* value, TDataTextType textKind, qint64 languageId) {
  if (!value) return QString();
  QString text;
  TTableRowDstAbs* row = value->GetOwnerRow();
  auto* table = row ? dynamic_cast<TTableDst*>(row->GetTable()) : nullptr;
  // The value's key serves as the field name, and the table supplies the option id; a value
  // outside such a table goes straight to its own text.
  if (table && IsTranslationOn(languageId))
    text = TranslatedText(languageId, table->GetOptionId(), row->GetRowId(), value->GetKey());
  if (!text.isEmpty()) return text;
  // The text kind matters only from here on: a translation found above is returned alike for
  // display and print.
  switch (textKind) {
    case TDataTextType::dttDisplay:
      return value->GetDisplayTextPlain();
    case TDataTextType::dttPrint:
      return value->GetPrintText();
    default:
      return value->GetString();
  }
}

TTranslation* GetTranslation() {
  // Made on the first call and kept from then on; Clear empties this object rather than replacing
  // it, so the pointer stays valid.
  static TTranslation* translation = PNew<TTranslation>();
  return translation;
}
