/*
 * Walks the toolkit's focus chain, which is a ring, so meeting the panel again means every
 * candidate has been tried and ends the search.
 */
#include "platformwidgets/PFocus.h"

#include <QtWidgets/QWidget>

QWidget* FirstTabStop(QWidget* aPanel, const std::function<bool(QWidget*)>& aAccept) {
  if (!aPanel) return nullptr;
  for (QWidget* next = aPanel->nextInFocusChain(); next && next != aPanel;
       next = next->nextInFocusChain())
    if (aPanel->isAncestorOf(next) && next->isVisibleTo(aPanel) && next->isEnabled() &&
        (next->focusPolicy() & Qt::TabFocus) && (!aAccept || aAccept(next)))
      return next;
  return nullptr;
}
