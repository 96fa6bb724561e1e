#pragma once

#include <string>

#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree::testing {

// Every field of a built shape, one record a line, doubles as hex floats so
// that a change in the last bit shows up in a diff.
std::string dumpShape(const TreeShape& shape);

// What the extent, fill and film code derive from a shape: the fill tables,
// extents at a few growths and two film plans with their cameras.
std::string dumpDerived(const TreeShape& shape);

}  // namespace vamsu::app::tree::testing
