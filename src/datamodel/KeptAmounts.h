#pragma once
// Amounts added up and measured straight from the members rows keep as text, without reading
// each member into a value first.

#include <QtCore/QByteArrayView>

#include "datamodel/Utf8Widths.h"

// A value whose class reads an amount from a kept member's value token.
class IKeptAmounts {
public:
  virtual ~IKeptAmounts() = default;
  // Of a kept member's value token: the amount a value bound as this one would hold once given
  // the token, and the display text it would then write as bytes (WriteDisplayText, room for
  // IDisplayTextBytes::kRoom); false, with nothing written, where only such a value can tell.
  virtual bool ReadKeptAmount(QByteArrayView token, double& amount, char* text,
                              qsizetype& size) = 0;
  // The same amount and its display text told by its parts, where they are at hand without
  // writing the text (they may point into the token and hold the number signs in force); false
  // where ReadKeptAmount is to tell.
  virtual bool ReadKeptNumber(QByteArrayView, double&, TFixedNumberText&) { return false; }
  // Whether ReadKeptAmount and ReadKeptNumber may read a token now: while this holds, what they
  // give of it depends on its bytes and the number signs in force alone.
  virtual bool ReadsKeptAmounts() const { return false; }
  // Whether AddKeptAmounts adds to this value.
  virtual bool AddsKeptAmounts() const = 0;
  // Adds amounts ReadKeptAmount read, as AddValues(values, false, false) adds values holding
  // them.
  virtual void AddKeptAmounts(const double* amounts, qsizetype count) = 0;
};
