#pragma once
// Where the keyboard goes within a panel.

#include <functional>

class QWidget;

// The first control inside the panel, in tab order, that Tab would stop at (shown with the
// panel, enabled and taking Tab) and that the filter accepts; nullptr when there is none.
QWidget* FirstTabStop(QWidget* aPanel, const std::function<bool(QWidget*)>& aAccept = {});
