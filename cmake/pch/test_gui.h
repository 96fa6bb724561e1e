// Precompiled for the test suites with a GUI.
#pragma once

#include "gui.h"
#include "test.h"

#include <QApplication>
