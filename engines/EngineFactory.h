// The catalog factory: the one place that knows every driver's catalog.
#pragma once

#include "engine/Engine.h"

#include <memory>

// The catalog for an alias's DRIVER; raises for an unknown or unsupported
// driver, naming the alias file, line and alias.
std::unique_ptr<TEngine> CreateEngine(const TAlias& alias);
