/*
 * Puts a command's questions to the user in modal windows and hands the answers back. Form data
 * comes from the standard edit form, parameters from a layout built over the caller's buffer, and
 * files from a Qt dialog.
 */
#include "forms/CommandForms.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QFileDialog>

#include "forms/ActionButtons.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "foundation/Json.h"
#include "platform/PModal.h"

std::unique_ptr<TJsonValue> TCommandForms::AskForFormData(qint64 editFormId, ICommandWindow*) {
  return TStandardFormEdit::AskForFormData(nullptr, 0, editFormId);
}

TModalResult TCommandForms::AskForParameters(TDataEditManager* buffer, ICommandWindow*) {
  // Without a buffer there is nothing to fill in, so the caller gets the same answer as from a
  // cancelled window.
  if (!buffer) return TModalResult::Cancel;
  auto window = PMake<TStandardFormEdit>();
  window->EditBuffer = buffer;
  window->OwnedLayout = std::make_unique<TLayoutEdit>();
  TLayoutEdit* layout = window->OwnedLayout.get();
  window->Layout = layout;
  layout->SetDataEditManager(buffer);
  layout->HostPanel = window->GetClientPanel();
  // The parameters may take the screen but for a margin of 150 pixels each way.
  const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                        : QSize(1024, 768);
  // A 1920 by 1080 screen leaves 1770 by 930; with no primary screen the assumed 1024 by 768
  // leaves 874 by 618.
  layout->SetAvailableSize(screen.width() - 150, screen.height() - 150);
  layout->SetWindow(window.get());
  layout->Build();
  // The required size is read only after Build, which lays the fields out within the available
  // size.
  window->SetContentSize(layout->RequiredWidth, layout->RequiredHeight);
  window->setWindowTitle(QStringLiteral("Podaj parametry polecenia"));
  window->SetTitle(QStringLiteral("Podaj parametry"));
  if (TPConfirmButton* confirm = window->ConfirmButton())
    confirm->SetCaption(QStringLiteral("Wykonaj"));
  return window->ShowEditModal();
}

QStringList TCommandForms::ChooseFiles(bool several) {
  QFileDialog dialog(nullptr, QStringLiteral("Otwórz"), QString(), QStringLiteral("*.*"));
  dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  TModal::CheckMainThread(QStringLiteral("Otwórz"));
  if (TModal::Execute(&dialog, QStringLiteral("TOpenDialog"), QStringLiteral("Otwórz"),
                      QStringLiteral("*.*")) != TModalResult::Ok)
    return {};
  // A cancelled dialog gives an empty list, and single-file mode a list of one path.
  return dialog.selectedFiles();
}
