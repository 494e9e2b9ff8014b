#pragma once
// The print windows in the gallery: the print configuration of an invoice.

#include <QtWidgets/QWidget>
#include <functional>
#include <map>
#include <memory>

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& PrintMakers();
