#pragma once
// Record operations of an option manager that the built-in actions run: the clipboard copies of
// ids, rows, a cell or the grid's text, locking and unlocking rows through the server's
// "lock_row" command, and the source document of a register row. They work on the marked rows
// when any are marked, else on the act row.

#include <QtCore/QList>
#include <QtCore/QString>

class TOptionManager;
class TTableRowDstAbs;

class TOptionRowCommands {
public:
  // The marked rows' table rows, else the act row; none without either.
  static QList<TTableRowDstAbs*> TargetRows(TOptionManager& manager);

  // The ids joined by "," without blanks, as ordinary text; false with nothing to copy.
  static bool CopyRowIds(TOptionManager& manager);
  // The universal-rows JSON of the rows (portable ids for a built-in option).
  static void CopyRowsJson(TOptionManager& manager);
  // The display text of the grid's current cell; nothing for an empty one.
  static void CopyCell(TOptionManager& manager);
  static void CopyRowsAsText(TOptionManager& manager);
  // The header of the grid's column captions and a line per row, cells separated by TAB, lines
  // by CR LF; empty without an act row or marked rows.
  static QString RowsAsText(TOptionManager& manager);

  // The marked rows go, last first, after one question (two for more than four); locked rows
  // are skipped and counted. The first refused delete stops the rest; the summary shows anyway.
  static bool DeleteSelectedRows(TOptionManager& manager);

  // "lock_row" (command 38) for the rows, "lock":1 only when locking; the rows are read again.
  static bool SendLockCommand(TOptionManager& manager, bool lock);
  // The command's parameters: "lock":1 when locking, none when unlocking.
  static QString LockParams(bool lock);
  static void LockRow(TOptionManager& manager);
  // Asks first when registers locked the act row.
  static void UnlockRowByCommand(TOptionManager& manager);
  // The question about the act row's register locks; empty when none locked it.
  static QString DescribeRegisterLocks(TOptionManager& manager);

  // The act row locked by a source document's option; true when it changed.
  static bool SetRowLockInfo(TOptionManager& manager, qint64 sourceOptionId);
  // The row's lock state (and, locking, the source's id among its lock sources; unlocking clears
  // them) written to the server without a commit, when it differs from the row's; true when the
  // server took the write. A refused write is shown and leaves the row as it was.
  static bool SetRowLockState(TOptionManager& manager, TTableRowDstAbs* row, bool lock,
                              qint64 sourceOptionId);

  // --- basic packages of the system package's rows ---------------------------------------------
  // The package the act row belongs to.
  static void ShowRowPackage(TOptionManager& manager);
  // The marked (else the act) system-package rows assigned to one basic package the user chooses.
  static void CopyRowsToBasePackage(TOptionManager& manager);
  // The basic package chosen in system action 57; 0 for none.
  static qint64 ChooseBasicPackage();
  // The row's assignment to the package, updated or inserted; the row counts as claimed. False
  // when it could not be written (a refusal is reported).
  static bool AssignToBasePackage(TOptionManager& manager, TTableRowDstAbs* row, qint64 packageId);

  // The register row's source document ("_sys_id_option", "_sys_id_row") in a preview.
  static void OpenSourceRow(TOptionManager& manager);
};
