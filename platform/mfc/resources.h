// Resources of a module: C++ data tables compiled into the module that owns
// them, one format for every module. Ids are the numbers the code passes to
// the loaders; a table lists each kind of resource as an array.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

// A control of a dialog template, in dialog units of the headless layer
// (pixels).
struct AFX_DIALOG_CONTROL {
  const char* className;  // "Button", "Edit", "Static", ... or a registered class
  int id;
  const char* text;
  RECT rect;
  DWORD style;
};

struct AFX_DIALOG_RESOURCE {
  int id;
  const char* caption;
  RECT rect;
  DWORD style;
  const AFX_DIALOG_CONTROL* controls;
  size_t controlCount;
};

struct AFX_STRING_RESOURCE {
  int id;
  const char* text;
};

// A toolbar: button ids in order, 0 for a separator. Button images are
// numbered in the order of the non-separator buttons.
struct AFX_TOOLBAR_RESOURCE {
  int id;
  int buttonWidth;
  int buttonHeight;
  const int* buttonIds;
  size_t buttonCount;
};

// A menu item: a command (id, text), a separator (MF_SEPARATOR) or, with
// MF_POPUP, a pop-up holding `items`. Other MF_ flags (MF_GRAYED,
// MF_CHECKED, ...) are kept.
struct AFX_MENU_ITEM {
  UINT flags;
  int id;
  const char* text;
  const AFX_MENU_ITEM* items;
  size_t itemCount;
};

struct AFX_MENU_RESOURCE {
  int id;
  const AFX_MENU_ITEM* items;
  size_t itemCount;
};

struct AFX_CURSOR_RESOURCE {
  int id;
  int width;
  int height;
  POINT hotSpot;
};

// Pixels as CreateBitmap takes them: rows top to bottom, each padded to
// an even number of bytes.
struct AFX_BITMAP_RESOURCE {
  int id;
  int width;
  int height;
  int bitsPerPixel;
  const void* bits;
};

struct AFX_RESOURCE_TABLE {
  const AFX_DIALOG_RESOURCE* dialogs;
  size_t dialogCount;
  const AFX_STRING_RESOURCE* strings;
  size_t stringCount;
  const AFX_TOOLBAR_RESOURCE* toolbars;
  size_t toolbarCount;
  const AFX_MENU_RESOURCE* menus = nullptr;
  size_t menuCount = 0;
  const AFX_CURSOR_RESOURCE* cursors = nullptr;
  size_t cursorCount = 0;
  const AFX_BITMAP_RESOURCE* bitmaps = nullptr;
  size_t bitmapCount = 0;
};

// Element count of a resource array, for the table initialisers.
template <class T, size_t N>
constexpr size_t AfxCountOf(const T (&)[N]) {
  return N;
}

// Look-up: the module of the current resource handle first, then every
// extension module in the order they were attached, then the application.
// Null when no module has the resource.
const AFX_DIALOG_RESOURCE* AfxFindDialogResource(int id);
const AFX_TOOLBAR_RESOURCE* AfxFindToolBarResource(int id);
const AFX_MENU_RESOURCE* AfxFindMenuResource(int id);
const AFX_CURSOR_RESOURCE* AfxFindCursorResource(int id);
const AFX_BITMAP_RESOURCE* AfxFindBitmapResource(int id);
// The string of the id, or null.
const char* AfxFindStringResource(int id);
