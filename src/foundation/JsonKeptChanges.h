#pragma once
// How many times, in the whole program and in any thread, a node's members kept as text were
// read, dropped or freed with it. While the count stands still, every node that keeps its
// members as text keeps the very text it kept before, so that what was worked out from that
// text still holds without a look at the node.

#include <QtCore/QtGlobal>

quint64 KeptMembersChanges();
