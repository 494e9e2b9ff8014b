#pragma once
// Headers used nearly everywhere in the gui half: the core half's and the widget toolkit's.
#include "pch_core.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
