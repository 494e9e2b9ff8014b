#pragma once
// The gallery's field components over values of their own, and the login dialog.

#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <functional>
#include <map>
#include <memory>

using TGalleryMakers = std::map<QString, std::function<std::unique_ptr<QWidget>()>>;

void AddFieldMakers(TGalleryMakers& makers);
