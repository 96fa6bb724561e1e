// Precompiled for the GUI side: what core.h holds, and the widgets.
#pragma once

#include "core.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QWidget>
