// What the brushes and the stroke functions reach of the terrain plug-in
// object: the editor's interfaces and the brushes it keeps.
#pragma once

#include "shared/plugin/host_link.h"

namespace Landrik {

class CFunctionContainer;
class ILandrikBrush;

class IBrushLink {
 public:
  virtual ILandrikBrush* CurrentBrush() const = 0;
  virtual void SetCurrentBrush(ILandrikBrush* brush) = 0;
  // The function prototypes.
  virtual CFunctionContainer& Functions() = 0;
  // Has an open panel show the current brush's attributes again.
  virtual void RefreshAttributeList() = 0;

 protected:
  ~IBrushLink() = default;
};

// Each is the plug-in object (defined beside it).
IHostLink& HostLink();
IBrushLink& BrushLink();

}  // namespace Landrik
