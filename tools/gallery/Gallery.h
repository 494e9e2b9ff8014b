#pragma once
// The controls of the gallery, each made by name on a parent of its own.

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

// The names, in the order the gallery shows them.
QStringList GalleryNames();
// A new window showing the named control; nullptr for an unknown name.
std::unique_ptr<QWidget> MakeGalleryItem(const QString& name);
