#pragma once
// Controls that show text rather than edit it: the gradient title bars (the 32-pixel bar over
// a browse or table with a description and two right-hand texts, its 26-pixel variant that
// titles a layout area, and the white information bar with a link and "Nie pokazuj ponownie"),
// and the label component, a field component without a field that shows a rich text whose
// text variables are expanded against the current row of an option.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "datamodel/ValueListeners.h"
#include "drawing/PCanvas.h"
#include "forms/EditComponentAbs.h"
#include "ui/Panels.h"

class TPLabel;
class TPLinkLabel;
class TPImage;
class TPButton;
class TPShape;
class TSeparatorDst;
class TLayoutForm;
class TTableDst;

class TTitlePanel : public TGradientPanel {
public:
  explicit TTitlePanel(TPComponent* owner = nullptr);
  void AfterConstruction() override;
  virtual void SetUp() {}
  void SetTitle(const QString& text);
  QString GetTitle() const;
  TPLabel* TitleLabel() const { return FTitle; }

protected:
  QPointer<TPLabel> FTitle;
};

class TTableTitlePanel : public TTitlePanel {
public:
  using TTitlePanel::TTitlePanel;
  void SetUp() override;
  // Shown exactly when not empty, 7 pixels after the title.
  void SetDescription(const QString& text);
  void SetRightText(const QString& text);
  void SetSecondRightText(const QString& text);
  // The right labels keep to the right edge; a description that would run into them is cut
  // to end with "...". The desktop width is the screen's unless a test gives one.
  void Relayout(int desktopWidth = 0);
  TPLabel* DescriptionLabel() const { return FDescription; }
  TPLabel* RightLabel() const { return FRight; }
  TPLabel* SecondRightLabel() const { return FSecondRight; }

protected:
  void resizeEvent(QResizeEvent* event) override;

  QPointer<TPLabel> FDescription;
  QPointer<TSeparatorDst> FSeparator;
  QPointer<TPLabel> FSecondRight;
  QPointer<TPLabel> FRight;
  QString FFullDescription;
};

class TDomainTabelTitlePanel : public TTableTitlePanel {
public:
  using TTableTitlePanel::TTableTitlePanel;
  void SetUp() override;

private:
  QPointer<TPShape> FTopLine;
};

class TInfoPanel : public TTitlePanel {
public:
  using TTitlePanel::TTitlePanel;
  void SetUp() override;
  void SetText(const QString& text);
  QString LinkTarget;
  bool Dismissed() const { return FDismissed; }
  TPButton* DismissButton() const { return FDismiss; }
  TPLinkLabel* LinkLabel() const { return FLink; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QPointer<TPLinkLabel> FLink;
  QPointer<TPImage> FImage;
  QPointer<TPButton> FDismiss;
  QPointer<TSeparatorDst> FSeparator;
  bool FDismissed = false;
};

// Draws its rich text inset by 3 pixels.
class THtmlLabel : public QWidget {
public:
  explicit THtmlLabel(QWidget* parent = nullptr);
  void SetText(const QString& text);
  QString Text() const { return FText; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString FText;
};

class TLabelComponentText;

class TLabelOptionActrowListener : public TChangeActRowAbs, public TListenerObjectAbstract {
public:
  explicit TLabelOptionActrowListener(TLabelComponentText* label);
  void ActRowChanged(TDataBaseModelDst* model) override;
  void DelayedNotify() override;

private:
  TLabelComponentText* FLabel;
};

class TLabelOptionRowChangeListner : public IRowChanged {
public:
  explicit TLabelOptionRowChangeListner(TLabelComponentText* label);
  void RowAdded(TTableRowDstAbs*) override { RestartDelay(); }
  void RowUpdated(TTableRowDstAbs*) override { RestartDelay(); }
  void RowRemoving(TTableRowDstAbs*) override {}
  void RowRemoved() override { RestartDelay(); }
  void TableReset() override { RestartDelay(); }
  void BeginRowChange() override {}
  void EndRowChange() override {}
  void DelayedNotify() override;

private:
  TLabelComponentText* FLabel;
};

class TLabelComponentText : public TEditComponentAbs {
public:
  TLabelComponentText() : TEditComponentAbs(nullptr) {}
  ~TLabelComponentText() override;

  QString GetControlText() override { return FTemplate; }
  void SetControlText(const QString&) override {}
  void SetControlColor(TColor color) override;
  void HookControlEvents() override {}
  QWidget* CreateControl(int kind) override;
  bool IsRequired() override { return false; }

  // The template with text variables; the label shows it expanded.
  void SetTemplate(const QString& text);
  QString Template() const { return FTemplate; }
  void Refresh();
  // 0 follows the current row, 1 the row changes, 2 both; the model's table for row changes.
  void Listen(TDataBaseModelDst* model, int relationType);
  // The model whose current row the text is expanded against; nullptr: the layout's.
  void SetSourceModel(TDataBaseModelDst* model) { FSourceModel = model; }
  TLayoutForm* Layout = nullptr;
  // The current row when there is no source model (the window's own record).
  TTableRowDstAbs* FallbackRow = nullptr;
  THtmlLabel* Label() const { return static_cast<THtmlLabel*>(MainControl()); }

private:
  QString Expanded();

  QString FTemplate;
  TDataBaseModelDst* FSourceModel = nullptr;
  std::vector<std::pair<TDataBaseModelDst*, std::unique_ptr<TLabelOptionActrowListener>>> FActRow;
  std::vector<std::pair<TTableDst*, std::unique_ptr<TLabelOptionRowChangeListner>>> FRowChange;
};
