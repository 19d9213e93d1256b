#pragma once

// The map platform: geometry and projection, the map view with annotations and overlays, and the
// route service.
#include "platform/map/directions.h"
#include "platform/map/geometry.h"
#include "platform/map/map_view.h"
#include "platform/map/overlay.h"
