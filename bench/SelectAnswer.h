#pragma once
// The select answer the benchmarks read: rows of 13 fields keyed by row id (Polish texts, 64-bit
// ids, amounts as strings, dates, flags, a few escapes), as compact as the server writes it.

#include <malloc.h>
#include <QtCore/QByteArray>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/NodePool.h"

namespace bench {

constexpr int kRows = 100000;

// With an envelope: the whole answer frame's text ({"id":..,"data":{"success":1,<rows>}});
// without: the data of a level-1 select answer, the rows alone. The "netto" amounts differ up to
// 100,000 rows and repeat beyond (ten times at a million); with `rowsAnAmount` every amount is
// that many rows' at any size, as a register's amounts repeat, so that a sort meets as many
// equal amounts per row at every size.
inline QByteArray MakeSelectAnswer(bool envelope, int rows = kRows, int rowsAnAmount = 0) {
  static const char* const names[] = {"Zażółć gęślą jaźń", "Łódzka Spółdzielnia", "PHU „Żuraw”",
                                      "Kraków Główny", "Źródło sp. z o.o."};
  static const char* const notes[] = {"", "", "Dostawa do magazynu nr 2", "",
                                      "Uwaga: \\\"pilne\\\" \\/ sprawdzić\\n"};
  QByteArray text;
  text.reserve(qsizetype(rows) * 330 + 128);
  text +=
      envelope
          ? R"({"id":17,"checksum":"","systemmessagetype":"","isresponse":1,"data":{"success":1)"
          : "{";
  char row[1024];
  const qint64 base = qint64(2000) << 32;
  const int amounts = rowsAnAmount > 0 ? std::max(1, rows / rowsAnAmount) : rows;
  for (int i = 0; i < rows; ++i) {
    const int amount = i % amounts;
    const qint64 id = base + 1000000 + i;
    const int day = 1 + i % 28, month = 1 + i % 12;
    int length = std::snprintf(
        row, sizeof row,
        R"(%s"%lld":{"id":%lld,"nazwa":"%s %d","symbol":"FV/%d/%02d","netto":"%d.%02d",)"
        R"("brutto":"%d.%02d","data":"2018-%02d-%02d","zmiana":"2018-%02d-%02d %02d:%02d:%02d",)"
        R"("aktywny":%d,"id_sys_option":%lld,"id_sys_user":%lld,"nip":"%03d-%03d-%02d-%02d",)"
        R"("ilosc":%d.%d,"uwagi":"%s"})",
        (envelope || i) ? "," : "", static_cast<long long>(id), static_cast<long long>(id),
        names[i % 5], i, i % 10000, month, (amount * 37) % 100000, amount % 100, (i * 45) % 123000,
        (i * 7) % 100, month, day, month, day, i % 24, i % 60, (i * 7) % 60, i % 3 ? 1 : 0,
        static_cast<long long>(base + 77 + i % 40), static_cast<long long>(base + 5 + i % 9),
        100 + i % 900, i % 1000, i % 100, (i * 3) % 100, i % 500, i % 10, notes[i % 5]);
    text.append(row, length);
  }
  text += envelope ? "}}" : "}";
  return text;
}

// Bytes the heap has handed out (glibc), mapped blocks included, and the node pool's.
inline size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd + size_t(TNodePool::BytesInUse());
}

// glibc merges the small blocks freed since its last large request only at the next one: after
// a teardown of millions of them, whichever measurement comes next would pay the merge of what
// ran before it. This large request makes that merge here, untimed.
inline void SettleHeap() {
  static void* volatile large = nullptr;
  large = std::malloc(64 * 1024);
  std::free(large);
}

}  // namespace bench
