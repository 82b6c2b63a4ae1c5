// A ship species' own generated sound bank ("ship.<word>.sounds") and
// victory ditty ("ship.<word>.ditty").
#pragma once

#include <string>

struct ContentTree;

void AddShipSounds(ContentTree* tree, const std::string& species, int variant, int count);
