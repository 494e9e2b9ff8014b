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
quint8 GetWindowComponentType(const QString& text);
quint8 GetCurrencyDisplayType(const QString& text);
quint8 GetPrintComponentType(const QString& text);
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
quint8 GetYesNoGroup(qint64 id);
// 1 kept whole, 2 rows cached by id, 3 never kept, 0 the default rule of the descriptor.
quint8 GetCacheType(qint64 id);
quint8 GetHowManyFiles(qint64 id);
quint8 GetRefreshType(qint64 id);
// Information box for administrators.
quint8 GetHorizontalAlign(qint64 id);
quint8 GetDateFilterWorkMode(qint64 id);
quint8 GetTimeFormatChartSeriesType(qint64 id);
quint8 GetChartSeriesType(qint64 id);
quint8 GetChartTimeGrain(qint64 id);
quint8 GetComponentRelationType(qint64 id);
// Information box for every user.
quint8 GetReportType(qint64 id);
quint8 GetExportFileType(qint64 id);
quint8 GetImportFileFormat(qint64 id);
quint8 GetCommandType(qint64 id);
quint8 GetScriptType(qint64 id);

// --- back to id texts (a value outside the list leaves the output as it was) ---------------
void GetPrintComponentTypeId(int type, QString& idText);
void GetRangePeriodTypeId(TFilterPeriodType type, QString& idText);
void GetTimeGrainId(TTimeGrain grain, QString& idText);
void GetDateFilterWorkModeId(int mode, QString& idText);

// "FREE", "ROW", "EDIT_ROW", ... by script type; "NONE" for any other type.
QString GetScriptRunContextName(int scriptType);
