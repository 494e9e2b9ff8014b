#pragma once
// The small tool window that edits a few values of its own edit buffer: a client panel with one
// field component per published value, one under another, and a bottom bar with "&Zapisz" and
// "&Anuluj". It is shown without waiting; saving finishes it with 1, cancelling, Escape and
// losing the activation with 11, and a window not shown modally then closes.

#include <QtCore/QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/PModal.h"
#include "platformwidgets/PControls.h"

class IPlaceable;
class TDataEditManager;
class TEditComponentAbs;
class TPButton;

class TToolDialog : public TPForm {
public:
  explicit TToolDialog(TPComponent* owner = nullptr);
  ~TToolDialog() override;

  // The buffer it shows; the dialog owns it.
  void SetEditBuffer(std::unique_ptr<TDataEditManager> buffer);
  TDataEditManager* EditBuffer() const { return FBuffer.get(); }
  // One field component per published value of the buffer; the client size follows them.
  void BuildContent();
  // Sets the modal result; a window not shown modally closes.
  void Finish(int result);
  int Result() const { return FResult; }
  // Replaces what saving does (Finish(1) by default).
  std::function<void()> OnSave;
  bool CancelOnDeactivate = true;

  TPButton* SaveButton() const { return FSave; }
  TPButton* CancelButton() const { return FCancel; }
  QWidget* ClientPanel() const { return FClient; }
  // The components of the content, in the buffer's order.
  QList<TEditComponentAbs*> Components() const;

protected:
  void changeEvent(QEvent* event) override;
  void reject() override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void ArrangeButtons();
  void ArrangeContent();
  void ClearContent();

  std::vector<std::unique_ptr<IPlaceable>> FPlaceables;
  std::unique_ptr<TDataEditManager> FBuffer;
  QPointer<QWidget> FClient, FBar;
  QPointer<TPButton> FSave, FCancel;
  int FResult = 0;
  bool FWasActive = false;
};
