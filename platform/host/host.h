// The editor host's interfaces: what the editor and its engine hand to the
// plug-ins. Header-only: the editor implements them (tests use fakes).
#pragma once

#include "platform/host/editor_app.h"
#include "platform/host/editor_mode.h"
#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "platform/host/host_types.h"
#include "platform/host/images.h"
#include "platform/host/plugin.h"
#include "platform/host/terrain_overlay.h"
#include "platform/host/vegetation.h"
