#pragma once
// The fixture folder now lives with the other shared test helpers.
#include "Support/FixtureTree.h"
