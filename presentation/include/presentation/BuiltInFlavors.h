// The 24 flavors the program ships with: what a first run (or a run whose
// profile file could not be read) offers in the Flavors section and what
// its playlist entries can be given. Their names are a capital letter and a
// year or span of years in parentheses; their narration ids are keys of the
// narration catalogue.
#pragma once

#include <memory>
#include <vector>

class Flavor;

// 24 newly made flavors with newly made segments (from SegmentPrototypes),
// "D (1991)" first. Main thread only.
std::vector<std::shared_ptr<Flavor>> GetBuiltInFlavors();

// The standard timing of the local radar loop: 123/30, 164/30, 243/30,
// 283/30, 362/30 and 402/30 s, built once on first use.
const std::vector<double>& StandardRadarTimes();
