#pragma once
// The data grid of the gallery: the demo company's invoices with their sums.

#include <QtWidgets/QWidget>
#include <memory>

std::unique_ptr<QWidget> GalleryDataGrid();
