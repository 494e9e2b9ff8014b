#pragma once
// The print windows in the gallery: the print options window of an invoice report and the
// preview of a report of several pages.

#include <QtWidgets/QWidget>
#include <functional>
#include <map>
#include <memory>

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& PrintMakers();
