#pragma once
// The grid of the gallery: many rows, header cells spanning fixed rows, regions over cells.

#include <QtWidgets/QWidget>
#include <memory>

std::unique_ptr<QWidget> GalleryGrid();
