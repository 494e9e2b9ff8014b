#pragma once
// The filter windows in the gallery: the report-settings form of invoices with a grouping
// chosen, and the plain filter form.

#include <QtWidgets/QWidget>
#include <functional>
#include <map>
#include <memory>

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& FilterMakers();
