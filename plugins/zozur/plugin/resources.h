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

// Messages of the film dialogs.
enum {
  IDS_ZOZUR_FRAME_OUT_OF_RANGE = 36843,
  IDS_ZOZUR_NO_FILM_FRAME = 36844,
  IDS_ZOZUR_NO_FILM = 36845,
  IDS_ZOZUR_CAMERA_NAME_TAKEN = 36880,
};

}  // namespace Zozur
