#pragma once
// Shared types and constants of the whole program: action categories, order verbs, server ids
// of a few fixed kinds, column width statistics, print numbering and small system helpers.

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <utility>

#include "platform/PObject.h"

// The three ways a value is turned into text.
enum class TDataTextType { dttString, dttDisplay, dttPrint };

// Width kinds of the columns of printed grids and tables.
enum class TColumnType { ctAuto, ctWidthObject, ctPagePercent, ctMM, ctAvailableWidth };

// Buttons of the action bar, one per action category.
enum class TButtonType {
  btAdd,
  btEdit,
  btRemove,
  btShow,
  btPrint,
  btExecute,
  btFilter,
  btProperties,
  btData,
  btSerwis
};

// How the client keeps an option's rows; the default rule keeps options below id 10,000,000
// whole.
enum class TCacheType : quint8 { ctDefault, ctWhole, ctById, ctNever };

// Quick search of a field's values: the display text contains or begins with the search text,
// either as they stand or both without blanks and "-".
enum class TSearchMode : quint8 { smContains, smBeginsWith, smContainsPacked, smBeginsWithPacked };

// How many files a command sends.
enum class THowManyFiles : quint8 { hmfNone, hmfOne, hmfSeveral };

// Alignment of printed text; a layout row without one leaves haNone.
enum class THorizontalAlign : quint8 { haNone, haLeft, haCenter, haRight, haJustify };
enum class TVerticalAlign : quint8 { vaTop, vaCenter, vaBottom };

// What a window's layout row builds. The kinds marked reserved build nothing; wcOptionAlike
// builds an option component as wcOption does, and its browse counts as a special one.
enum class TWindowComponentKind : quint8 {
  wcField,
  wcOption,
  wcScheduler,
  wcPages,
  wcArea,
  wcReserved5,
  wcOptionAlike,
  wcGroupOption,
  wcReserved8,
  wcReserved9,
  wcChart,
  wcLabel,
  wcScript,
  wcFileView
};

// How a component follows the one at the other end of its relation.
enum class TComponentRelationType : quint8 { crCurrentRow, crRowChanges, crBoth };

// What a report's component row prints. pcReserved6 and pcReserved9 print nothing; a group and
// a script component are expanded before printing.
enum class TPrintComponentKind : quint8 {
  pcText,
  pcSpace,
  pcGrid,
  pcLine,
  pcTable,
  pcNewPage,
  pcReserved6,
  pcFrame,
  pcGroupGrid,
  pcReserved9,
  pcPitArea,
  pcPitEdit,
  pcPitText,
  pcPitCheck,
  pcImage,
  pcGroup,
  pcScript
};

// What a window refreshes after a command: the changed rows, the whole window, or the window's
// host form.
enum class TRefreshType : quint8 { rtNone, rtRows, rtWindow, rtHostForm };

// A condition's own say on whether its field groups rows; unset leaves it to the field.
enum class TYesNoGroup : quint8 { ygUnset, ygNo, ygYes };

enum class TFilterPeriodType { ptActual, ptPrior, ptLast, ptPoint, ptRange, ptNext, ptBetween };
enum class TTimeGrain { tgDay, tgWeek, tgMonth, tgQuarter, tgYear };

// Outcome of the option scripts: 0 information, 1 warning, 5 error.
struct TOptionScriptResult {
  bool success = false;
  quint8 validationResultType = 0;
  QString validationResult;
};

// The captions of the standard dialog buttons and two further standard texts.
// One process-wide record (GlobalCaptions); after login it holds the user's translations.
struct TGlobal_Caption {
  QString bt_cancel = QStringLiteral("Anuluj");
  QString bt_save = QStringLiteral("Zapisz");
  QString bt_yes = QStringLiteral("Tak");
  QString bt_no = QStringLiteral("Nie");
  QString tab_left = QStringLiteral("Pozostałe");
  QString inf_query = QStringLiteral(" zapytanie");
};
TGlobal_Caption& GlobalCaptions();

// Caption (a text-variable expression), hint and shortcut text of one category's button.
struct ActionCategoryRecord {
  QString Caption;
  QString Hint;
  QString Shortcut;
};

// The ten action categories. The server's action rows name their category by these texts.
class TActionCategory : public TPObject {
public:
  static QString CATEGORY_ADD();
  static QString CATEGORY_EDIT();
  static QString CATEGORY_REMOVE();
  static QString CATEGORY_SHOW();
  static QString CATEGORY_PRINT();
  static QString CATEGORY_EXECUTE();
  static QString CATEGORY_FILTER();
  static QString CATEGORY_DATA();
  static QString CATEGORY_PROPERTIES();
  static QString CATEGORY_SERVICE();

  // Exact comparison with the category texts; 100 and -1 for any other text.
  static int GetOrderIndex(const QString& aCategory);
  static int GetIconIndex(const QString& aCategory);
  // Empty for a text that is no category.
  static ActionCategoryRecord GetBtnRecord(const QString& aCategory);
  static QString CategoryTextByButtonType(TButtonType aType);
};

// The "action" verbs of requests.
class TCPORDERS {
public:
  static QString SELECT() { return QStringLiteral("select"); }
  static QString SELECT_AND_LOCK() { return QStringLiteral("select_and_lock"); }
  static QString UNLOCK() { return QStringLiteral("unlock"); }
  static QString UPDATE() { return QStringLiteral("update"); }
  static QString COMMIT() { return QStringLiteral("commit"); }
  static QString DELETE() { return QStringLiteral("delete"); }
  static QString INSERT() { return QStringLiteral("insert"); }
  static QString PRINT() { return QStringLiteral("print"); }
  static QString GET() { return QStringLiteral("get"); }
};

class TOptionType {
public:
  static qint64 LiveOption() { return 45; }
  static qint64 TableOption() { return 31; }
};

class TTableDomainType {
public:
  static qint64 EditFormControl() { return 7; }
};

class TEditFieldActionType {
public:
  static qint64 Add() { return 48; }
  static qint64 Delete() { return 49; }
};

// Width statistic of one column of a grid or a printed table, in device pixels.
class TColStatistic : public TPObject {
public:
  qint32 AverageWidth = 0;
  qint32 TotAvgWidth = 0;
  qint32 MaxWidthWord = 0;
  qint32 MaxWidth = 0;
  qint32 MinWidthFromSetting = 0;
  qint32 MaxWidthFromSetting = 0;
  qint32 Width = 0;
  TColumnType ColumnType = TColumnType::ctAuto;
  qint64 percent = 0;  // currency: ten-thousandths
  TDataTextType StringType = TDataTextType::dttString;
  qint32 RowCountToStatistic = 0;

  qint32 MaxWidthAtAll() const;
  qint32 MinWidthAtAll() const;
  void SetWidth(qint32 aWidth);
  // The width the column can give up beyond its longest word.
  qint32 WidthToProportion() const;
};

// A running number per code; codes compare without regard to case.
class TPrintNumeration : public TPObject {
public:
  qint64 NextNumber(const QString& aCode);
  // Every code starts again at 1.
  void Clear();
  int Count() const { return static_cast<int>(FCodes.size()); }

private:
  QList<std::pair<QString, qint64>> FCodes;
};

// Four print coordinates in 1/10000 mm.
struct TPrintRect {
  qint64 Left = 0;
  qint64 Top = 0;
  qint64 Right = 0;
  qint64 Bottom = 0;
};
TPrintRect InitPrintRect(qint64 a, qint64 b, qint64 c, qint64 d);

QString FilterOperatorCaption(int aType);
QString FilterOperatorSql(int aType);
// Rights are three-state: 0 not set, 1 denied, 2 granted.
bool RightToBoolean(bool aDefault, int aRight);
int BooleanToRight(bool aFlag);
// Server id text of an edit-script type ('' for an unknown type).
QString ScriptTypeToId(int aType);
// Server id text of the use type of an executed action ('' for an unknown type).
QString ActionUseTypeToId(int aType);

// The Windows version class that some looks depend on; a constant here (see the .cpp).
int GetWindowsVersionKind();
QString GetComputerNameText();
// The identity of this machine sent at login; '' when the system gives none.
QString GetBiosSerialNumber();

// The company database number of the login ('' before login). The global state of the login
// keeps it and installs its reader here, so that the helpers of this folder can ask for it.
void SetCompanyNumberReader(std::function<QString()> aReader);
QString LoginCompanyNumber();

bool IsCompanyInMailLayoutList();
bool IsWorkerTypeCompany();
