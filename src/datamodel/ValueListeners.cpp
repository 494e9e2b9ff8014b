/*
 * Builds error reasons that tie a message and a level to a data value, and turns them into display
 * text. The factories create the object, then fill it through SetReason.
 */
#include "datamodel/ValueListeners.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"

void TErrorReason::SetReason(TDataDstAbs* value, const QString& message, quint8 level) {
  FValue = value;
  FMessage = message;
  FLevel = level;
}

// A title "Price" and message "too low" give "<b>Price</b> - too low<br>". Without a value or
// definition the bold part is empty.
QString TErrorReason::GetMessageText() {
  TDataDefinition* definition = FValue ? FValue->GetDefinition() : nullptr;
  const QString title = definition ? definition->GetTitle() : QString();
  return QStringLiteral("<b>") + title + QStringLiteral("</b> - ") + FMessage +
         QStringLiteral("<br>");
}

TErrorReason* TErrorReason::CreateFor(TDataDstAbs* value, const QString& message, quint8 level) {
  auto* reason = PNew<TErrorReason>();
  reason->SetReason(value, message, level);
  reason->FOrigin = 0;
  return reason;
}

TErrorReason* TErrorReason::CreateExternal(TDataDstAbs* value, const QString& message,
                                           quint8 level) {
  TErrorReason* reason = CreateFor(value, message, level);
  // Overwrites the 0 that CreateFor has just set, so this must come after that call.
  reason->FOrigin = 2;
  return reason;
}

// Returns the bare message, without title or markup.
QString TPosErrorReason::GetMessageText() { return FMessage; }

TPosErrorReason* TPosErrorReason::CreateFor(TDataDstAbs* value, const QString& message,
                                            quint8 level) {
  auto* reason = PNew<TPosErrorReason>();
  reason->SetReason(value, message, level);
  return reason;
}
