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

struct AFX_RESOURCE_TABLE {
  const AFX_DIALOG_RESOURCE* dialogs;
  size_t dialogCount;
  const AFX_STRING_RESOURCE* strings;
  size_t stringCount;
  const AFX_TOOLBAR_RESOURCE* toolbars;
  size_t toolbarCount;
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
// The string of the id, or null.
const char* AfxFindStringResource(int id);
