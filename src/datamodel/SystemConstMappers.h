#pragma once
// The server encodes every closed choice of its metadata as the id of a row of its constant
// item table. These functions turn such ids into the client's small enumerations while
// definition rows are read, and a few enumerations back into id texts.
//
// Two input forms: an id as read by a row reader (qint64), or the member's text (digits before
// the first ".", 0 for an empty text; anything else raises EConvertError). Unless a function
// says otherwise only the low 32-bit word of the id counts, whatever its package word.
// An unknown id yields the function's default, after the information box noted per function.

#include <QtCore/QString>

#include "foundation/libGlobalType.h"

// --- text input --------------------------------------------------------------------------
// Unknown ids: information box for administrators.
TColumnType GetColumnType(const QString& text);
TWindowComponentKind GetWindowComponentType(const QString& text);
quint8 GetCurrencyDisplayType(const QString& text);
TPrintComponentKind GetPrintComponentType(const QString& text);
quint8 GetPeriodType(const QString& text);
quint8 GetConditionType(const QString& text);
quint8 GetFieldConditionType(const QString& text);
TFilterPeriodType GetRangePeriodType(const QString& text);
// Unknown ids: information box for every user.
TTimeGrain GetTimeGrain(const QString& text);
quint8 GetTaskType(const QString& text);

// --- id input ----------------------------------------------------------------------------
// No message.
quint8 GetShowTableMode(qint64 id);
TButtonType GetButtonType(qint64 id);
// True only for the id 49 itself (package word 0).
bool IsDefaultElementAction(qint64 id);
TYesNoGroup GetYesNoGroup(qint64 id);
TCacheType GetCacheType(qint64 id);
THowManyFiles GetHowManyFiles(qint64 id);
TRefreshType GetRefreshType(qint64 id);
// Information box for administrators.
THorizontalAlign GetHorizontalAlign(qint64 id);
quint8 GetDateFilterWorkMode(qint64 id);
quint8 GetTimeFormatChartSeriesType(qint64 id);
quint8 GetChartSeriesType(qint64 id);
quint8 GetChartTimeGrain(qint64 id);
TComponentRelationType GetComponentRelationType(qint64 id);
// Information box for every user.
quint8 GetReportType(qint64 id);
quint8 GetExportFileType(qint64 id);
quint8 GetImportFileFormat(qint64 id);
quint8 GetCommandType(qint64 id);
quint8 GetScriptType(qint64 id);

// --- inline choices of definition rows (no message; an unlisted id gives `unlisted`) --------
TVerticalAlign GetVerticalAlign(qint64 id, TVerticalAlign unlisted);
quint8 GetPrintBackgroundType(qint64 id, quint8 unlisted);
quint8 GetPrintGridStyle(qint64 id, quint8 unlisted);
quint8 GetPrintFrame(qint64 id, quint8 unlisted);
quint8 GetPrintFrameData(qint64 id, quint8 unlisted);
quint8 GetSummaryType(qint64 id, quint8 unlisted);
quint8 GetOriginalCopyMode(qint64 id, quint8 unlisted);
quint8 GetOriginalMarkingKind(qint64 id, quint8 unlisted);
quint8 GetParamAccess(qint64 id, quint8 unlisted);
quint8 GetTreeSelectionMode(qint64 id, quint8 unlisted);
quint8 GetAdjustBehaviour(qint64 id, quint8 unlisted);
TSearchMode GetSearchMode(qint64 id, TSearchMode unlisted);
quint8 GetDateTimeFormat(qint64 id, quint8 unlisted);
// Unlisted ids give 0.
quint8 GetFooterMode(qint64 id);
quint8 GetEnforcementMode(qint64 id);
quint8 GetPrecision(qint64 id);
bool IsLandscapeOrientation(qint64 id);
bool IsNegatedLogicalCondition(qint64 id);
// These compare the whole id, package word included.
quint8 GetAreaDecorator(qint64 id);
quint8 GetAreaBackgroundStyle(qint64 id);
// The field domain whose type comes from a table domain.
bool IsTableDomainConstant(qint64 id);
// The work-station types of commands whose parameters are remembered per user.
bool IsParamSettingsWorkStationType(qint64 id);
// The language whose texts are stored in the rows themselves.
bool IsStoredLanguage(qint64 id);
// Kind 1..5 of a "row_count" constant item (the whole id of the text); any other id is told
// to every user and gives 1.
quint8 ToRowCount(const QString& text);

// --- back to id texts (a value outside the list leaves the output as it was) ---------------
void GetPrintComponentTypeId(TPrintComponentKind kind, QString& idText);
void GetRangePeriodTypeId(TFilterPeriodType type, QString& idText);
void GetTimeGrainId(TTimeGrain grain, QString& idText);
void GetDateFilterWorkModeId(int mode, QString& idText);

// "FREE", "ROW", "EDIT_ROW", ... by script type; "NONE" for any other type.
QString GetScriptRunContextName(int scriptType);
