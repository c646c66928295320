#pragma once

#include <string>
#include <vector>

// A picture in characters, one string per row, for boards and for surfaces alike; a failed
// comparison prints it row by row.
using Picture = std::vector<std::string>;
