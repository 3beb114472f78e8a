#pragma once
// The width of the report window's columns shared by what they hold.
#include <vector>

// Widths within `place` where every column reads whole. A column keeps its
// width where its texts fit it; one whose texts need more is widened to its
// need. Where that passes `place`, the columns wider than their needs give
// the difference, each in proportion to its spare room, never below its need.
// When the needs alone pass `place`, they come back as they are: the caller
// scrolls, or narrows them alike.
std::vector<double> PartageColonnes(const std::vector<double>& largeurs, const std::vector<double>& besoins,
                                    double place);
