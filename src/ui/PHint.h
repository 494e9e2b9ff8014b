#pragma once
// The hint balloon that field components show beside their info image. The process has one,
// made at start-up by the login's global state (GetApplicationHint, foundation/GlobalState.h).
// Here only the object and its style; its window, painting and the worker that fades it in
// and out come with the field components that show it.

#include "platform/PComponent.h"

enum class TPBalloonHintStyle : quint8 { pbhsStandard = 0, pbhsBalloon = 1, pbhsSquare = 2 };

class TPCustomHint : public TPComponent {
public:
  explicit TPCustomHint(TPComponent* aOwner) : TPComponent(aOwner) {}

  TPBalloonHintStyle Style() const { return FStyle; }
  void SetStyle(TPBalloonHintStyle aStyle) { FStyle = aStyle; }

private:
  TPBalloonHintStyle FStyle = TPBalloonHintStyle::pbhsBalloon;
};

class TPHint : public TPCustomHint {
public:
  using TPCustomHint::TPCustomHint;
};
