#pragma once
// Translations of texts stored in option rows: the server keeps, per (language, option, row), a
// row of the translation table whose "translate" member maps field names to translated texts.
// The rows of one (language, option) are read on first use and kept for the whole process;
// anything missing falls back to the stored text.

#include <QtCore/QString>
#include <memory>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataModelServices.h"
#include "foundation/libGlobalType.h"
#include "platform/PLists.h"

class TTableDst;
class TTableRowDstAbs;
class TDataDstAbs;

// The translation rows of one option in one language.
class TLangSysOption : public TPObject {
public:
  // A fetched table is freed with the option; a kept one stays the descriptor's.
  TLangSysOption(qint64 optionId, TTableRef table)
      : FOptionId(optionId), FTable(std::move(table)) {}
  qint64 GetOptionId() const { return FOptionId; }
  // Nil when the descriptor could not give the translation table.
  TTableDst* GetTable() const { return FTable.get(); }

private:
  qint64 FOptionId;
  TTableRef FTable;
};

class TLanguage : public TPObject {
public:
  explicit TLanguage(qint64 languageId)
      : FLanguageId(languageId), FOptions(PMake<TPObjectListOf<TLangSysOption>>(true)) {}
  qint64 GetLanguageId() const { return FLanguageId; }
  TPObjectListOf<TLangSysOption>* GetOptions() const { return FOptions.get(); }

private:
  qint64 FLanguageId;
  std::unique_ptr<TPObjectListOf<TLangSysOption>> FOptions;
};

class TTranslation : public TPObject {
public:
  TTranslation();

  // False for ids that are not positive and for 390 (the stored language).
  static bool IsTranslationOn(qint64 languageId);
  TLanguage* GetLanguage(qint64 languageId);
  // Read once: the translation rows "id_languages = <language> and id_sys_option = <option>".
  TLangSysOption* GetLangSysOption(TLanguage* language, qint64 optionId);
  // The first row whose "id_row" is the decimal row id; nil when none.
  static TTableRowDstAbs* FindTranslationRow(TLangSysOption* langOption, qint64 rowId);
  // The row's "translate" member for the field name; empty when absent.
  static QString GetTranslationText(const QString& fieldName, TTableRowDstAbs* translationRow);
  // The translation of the row's field, else its stored text.
  QString GetRowFieldText(TTableRowDstAbs* row, const QString& fieldName, qint64 optionId,
                          qint64 languageId);
  // The translation of the value (of a row in a table), else its own text of the kind.
  QString GetValueText(TDataDstAbs* value, TDataTextType textKind, qint64 languageId);
  // Forgets everything read (a new login).
  void Clear();

private:
  QString TranslatedText(qint64 languageId, qint64 optionId, qint64 rowId,
                         const QString& fieldName);
  std::unique_ptr<TPObjectListOf<TLanguage>> FLanguages;
};

// The process-wide translations.
TTranslation* GetTranslation();
