// The catalog factory: the one place that knows every driver's catalog.
#pragma once

#include "connections/Catalog.h"

#include <memory>

// The catalog for an alias's DRIVER; raises for an unknown or unsupported
// driver, naming the alias file, line and alias.
std::unique_ptr<TCatalog> CreateCatalog(const TAlias& alias);
