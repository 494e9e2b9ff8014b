#pragma once
// How many times, in the whole program and in any thread, a node's members kept as text were
// read, dropped or freed with it. While the count stands still, every node that keeps its
// members as text keeps the very text it kept before, so that what was worked out from that
// text still holds without a look at the node.

#include <QtCore/QtGlobal>

#include "foundation/Json.h"

quint64 KeptMembersChanges();

// The same of made rows: how many times, in the whole program and in any thread, a date value's
// date changed, an object lost, moved or freed its members, kept new ones as text over them or
// became anything else, a node was keyed anew, or a grid line was given another row or freed.
// While the count stands still, a grid line still shows its row, and the member a row lists
// under a key is the same date value holding the same date: what was found in it still holds
// without a look at the line.
quint64 MadeValuesChanges();
void NoteMadeValuesChange();
// Gives a node's kind the new one, telling the count where an object leaves its kind.
inline void LeaveKind(TJsonKind& kind, TJsonKind to) {
  if (kind == TJsonKind::jkObject && to != TJsonKind::jkObject) NoteMadeValuesChange();
  kind = to;
}
