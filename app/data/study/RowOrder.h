#pragma once

#include <string>

#include "app/data/study/Study.h"

namespace vamsu::app {

// Sorts rows on a column, stably: present values in their natural order
// (numbers with numbers, texts by character codes, values of different
// kinds by kind), absent and null values last in both directions.
void sortRows(Rows& rows, const std::string& column, bool ascending);

}  // namespace vamsu::app
