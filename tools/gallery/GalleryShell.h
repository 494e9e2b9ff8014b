#pragma once
// The windows of the shell in the gallery: the main window over a demo menu with open tabs, the
// error dialogs and the report window, and a popup menu of actions.

#include <QtWidgets/QWidget>
#include <functional>
#include <map>
#include <memory>

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& ShellMakers();
