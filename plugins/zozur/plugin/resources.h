// Resource ids of the film plug-in.
#pragma once

namespace Zozur {

enum {
  IDR_ZOZUR_TOOLBAR = 1740,
  IDR_ZOZUR_VIEW_MENU = 1756,
};

// Commands of the tool bar and the view menu; their string resources are
// the command texts.
enum {
  ID_ZOZUR_MOVIES = 1742,
  ID_ZOZUR_ANIMATE_OBJECT = 36823,
  ID_ZOZUR_ATTACH_MOVIE = 36824,
  ID_ZOZUR_DETACH_MOVIE = 36825,
  ID_ZOZUR_LINK_OBJECT = 36845,
  ID_ZOZUR_CAMERA_FRAME = 36846,
  ID_ZOZUR_TO_VIRTUAL = 36847,
  ID_ZOZUR_TO_NORMAL = 36853,
  ID_ZOZUR_ATTACH_TO = 36874,
};

// Commands of the scenario dialog's tool bar (beside 36823, 36824, 36846
// and 36847 above); their string resources are the button texts.
enum {
  ID_SCENARIO_PLAY = 36820,
  ID_SCENARIO_STOP = 36821,
  ID_SCENARIO_VALIDATE = 36822,
  ID_SCENARIO_TO_BEGIN = 36833,
  ID_SCENARIO_TO_END = 36834,
  ID_SCENARIO_UNDO = 36838,
  ID_SCENARIO_REDO = 36839,
  ID_SCENARIO_FRAME_BACK = 36840,
  ID_SCENARIO_FRAME_FORWARD = 36841,
  ID_SCENARIO_KEY_BACK = 36851,
  ID_SCENARIO_KEY_FORWARD = 36852,
  ID_SCENARIO_DESELECT_KEYS = 36864,
  ID_SCENARIO_SELECT_KEY = 36865,
};

}  // namespace Zozur
