#pragma once
// The windows a server command asks through: the edit form whose data it sends, the parameter
// window over the command's buffer, and the choice of files.

#include "editing/Commands.h"

class TCommandForms : public ICommandForms {
public:
  std::unique_ptr<TJsonValue> AskForFormData(qint64 editFormId, ICommandWindow* window) override;
  TModalResult AskForParameters(TDataEditManager* buffer, ICommandWindow* window) override;
  QStringList ChooseFiles(bool several) override;
};
