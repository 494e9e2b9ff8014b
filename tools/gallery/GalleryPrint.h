#pragma once
// The print windows in the gallery: the print options window of an invoice report, the
// preview of a report of several pages and the print configuration of an invoice.

#include <QtWidgets/QWidget>
#include <functional>
#include <map>
#include <memory>

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& PrintMakers();
