#pragma once
// The windows of the forms library in the gallery: the comment / forced-value dialog of a
// field, an edit window of a demo contractor, the title panels, an invoice's scanned document
// and the progress panel of a file being sent.

#include <QtWidgets/QWidget>
#include <functional>
#include <map>
#include <memory>

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& FormsMakers();
