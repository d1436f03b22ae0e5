/*
 * Hands out the clock set through SetFilmClock, or the plug-in object's clock when none is set.
 */
#include "plugins/zozur/controls/film_clock.h"

namespace Zozur {

namespace {
const IFilmClock* g_clock = nullptr;
}

const IFilmClock& FilmClock() { return g_clock ? *g_clock : PluginFilmClock(); }

void SetFilmClock(const IFilmClock* clock) { g_clock = clock; }

}  // namespace Zozur
